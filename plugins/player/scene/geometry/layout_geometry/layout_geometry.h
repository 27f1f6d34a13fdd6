// Cell geometry of the twelve grid layouts. The compositor's page scenes and the
// app's grid views both place cells from this one table, so that a composited page
// lines up with the grid drawn over it. Header only, no dependencies.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace layout_geometry {

inline constexpr int kLayoutCount = 12;
inline constexpr int kMaxCells = 64;
// Positions of one mode: every position has a page in every layout type.
inline constexpr int kPositionCount = 256;

// A cell on the layout's fine grid: first column and row, and how many of each it spans.
struct CellSpan {
  uint8_t column = 0;
  uint8_t row = 0;
  uint8_t columns = 1;
  uint8_t rows = 1;
};

struct Layout {
  int cells = 0;
  int grid = 1;  // the fine grid has grid × grid small cells
  std::array<CellSpan, kMaxCells> spans{};
};

// {x, y, w, h} with the origin at the top left.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

namespace detail {

constexpr Layout Regular(int n) {
  Layout layout;
  layout.cells = n * n;
  layout.grid = n;
  for (int k = 0; k < n * n; ++k) {
    layout.spans[k] = CellSpan{static_cast<uint8_t>(k % n), static_cast<uint8_t>(k / n), 1, 1};
  }
  return layout;
}

constexpr Layout Irregular(int grid, std::initializer_list<CellSpan> spans) {
  Layout layout;
  layout.grid = grid;
  for (const CellSpan& span : spans) layout.spans[layout.cells++] = span;
  return layout;
}

}  // namespace detail

// Indexed by layout type; cells are numbered in the order the app's grid numbers them.
inline constexpr std::array<Layout, kLayoutCount> kLayouts{
    detail::Regular(1),
    detail::Regular(2),
    // A large 2 × 2 cell at the top left, two cells beside it, a row of three below.
    detail::Irregular(3, {{0, 0, 2, 2}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}),
    // A large 3 × 3 cell at the top left, three beside it, a row of four below.
    detail::Irregular(4, {{0, 0, 3, 3}, {3, 0}, {3, 1}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}),
    detail::Regular(3),
    // Two large cells side by side, two rows of four below.
    detail::Irregular(4, {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}),
    // A row of four, then 4 | large centre cell 5 | 6, then 7 | 8, then a row of four.
    detail::Irregular(4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1, 2, 2}, {3, 1}, {0, 2}, {3, 2}, {0, 3},
                          {1, 3}, {2, 3}, {3, 3}}),
    detail::Regular(4),
    detail::Regular(5),
    detail::Regular(6),
    detail::Regular(7),
    detail::Regular(8),
};

constexpr bool IsLayoutType(int layout_type) { return layout_type >= 0 && layout_type < kLayoutCount; }

// Cells of a page of the layout type; 0 for any other value.
constexpr int CellsOfLayout(int layout_type) { return IsLayoutType(layout_type) ? kLayouts[layout_type].cells : 0; }

// Pages of one mode: ceil(256 / cells), so that every position has a page.
constexpr int PagesOfLayout(int layout_type) {
  const int cells = CellsOfLayout(layout_type);
  return cells > 0 ? (kPositionCount + cells - 1) / cells : 0;
}

// The rectangle of a cell on a width × height area, in single precision (the
// small cell's size first, then multiplied). False for a bad layout type or cell.
[[nodiscard]] constexpr bool CellRect(int layout_type, int cell, float width, float height, Rect* out) {
  if (out == nullptr || !IsLayoutType(layout_type) || cell < 0 || cell >= kLayouts[layout_type].cells) return false;
  const Layout& layout = kLayouts[layout_type];
  const CellSpan& span = layout.spans[cell];
  const float unit_w = width / static_cast<float>(layout.grid);
  const float unit_h = height / static_cast<float>(layout.grid);
  *out = Rect{static_cast<float>(span.column) * unit_w, static_cast<float>(span.row) * unit_h,
              static_cast<float>(span.columns) * unit_w, static_cast<float>(span.rows) * unit_h};
  return true;
}

}  // namespace layout_geometry
