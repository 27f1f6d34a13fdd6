// The shared layout table at the product's canvas size, against the rectangles
// the page scenes and the app's grid must agree on.
#include <gtest/gtest.h>

#include <vector>

#include "layout_geometry/layout_geometry.h"

namespace {

using layout_geometry::Rect;

// One expected row of the layout table. In each row pages is 256 divided by cells, rounded up: 6
// cells give 43 pages, the last one only partly filled.
struct LayoutCase {
  int type;
  int cells;
  int pages;
  std::vector<Rect> rects;  // empty: checked as a regular grid
};

// Rectangles are x, y, width and height in pixels of a 1920 × 1080 canvas, listed in cell order
// because the test indexes them by cell number. They hold only for that size, so W and H below
// must match it.
const std::vector<LayoutCase> kCases = {
    {0, 1, 256, {{0, 0, 1920, 1080}}},
    {1, 4, 64, {}},
    {2, 6, 43,
     {{0, 0, 1280, 720}, {1280, 0, 640, 360}, {1280, 360, 640, 360}, {0, 720, 640, 360}, {640, 720, 640, 360},
      {1280, 720, 640, 360}}},
    {3, 8, 32,
     {{0, 0, 1440, 810}, {1440, 0, 480, 270}, {1440, 270, 480, 270}, {1440, 540, 480, 270}, {0, 810, 480, 270},
      {480, 810, 480, 270}, {960, 810, 480, 270}, {1440, 810, 480, 270}}},
    {4, 9, 29, {}},
    {5, 10, 26,
     {{0, 0, 960, 540}, {960, 0, 960, 540}, {0, 540, 480, 270}, {480, 540, 480, 270}, {960, 540, 480, 270},
      {1440, 540, 480, 270}, {0, 810, 480, 270}, {480, 810, 480, 270}, {960, 810, 480, 270}, {1440, 810, 480, 270}}},
    {6, 13, 20,
     {{0, 0, 480, 270}, {480, 0, 480, 270}, {960, 0, 480, 270}, {1440, 0, 480, 270}, {0, 270, 480, 270},
      {480, 270, 960, 540}, {1440, 270, 480, 270}, {0, 540, 480, 270}, {1440, 540, 480, 270}, {0, 810, 480, 270},
      {480, 810, 480, 270}, {960, 810, 480, 270}, {1440, 810, 480, 270}}},
    {7, 16, 16, {}},
    {8, 25, 11, {}},
    {9, 36, 8, {}},
    {10, 49, 6, {}},
    {11, 64, 4, {}},
};

TEST(LayoutGeometry, EveryLayoutHasItsCellsPagesAndRectangles) {
  constexpr float W = 1920.0f;
  constexpr float H = 1080.0f;
  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(layout_geometry::CellsOfLayout(c.type), c.cells);
    EXPECT_EQ(layout_geometry::PagesOfLayout(c.type), c.pages);
    for (int cell = 0; cell < c.cells; ++cell) {
      Rect expected;
      if (c.rects.empty()) {
        // Cells run row by row from the top left. With n = 3, cell 5 is column 2, row 1, which
        // gives 1280, 360, 640, 360.
        const int n = layout_geometry::kLayouts[c.type].grid;
        expected = Rect{static_cast<float>(cell % n) * (W / n), static_cast<float>(cell / n) * (H / n), W / n, H / n};
      } else {
        expected = c.rects[cell];
      }
      Rect actual;
      // A failure here ends the whole test, since the comparisons below need a filled rectangle.
      ASSERT_TRUE(layout_geometry::CellRect(c.type, cell, W, H, &actual));
      // Sizes such as 1920 / 7 have no exact float value, so the comparison allows a few units of
      // rounding.
      EXPECT_FLOAT_EQ(actual.x, expected.x) << "cell " << cell;
      EXPECT_FLOAT_EQ(actual.y, expected.y) << "cell " << cell;
      EXPECT_FLOAT_EQ(actual.w, expected.w) << "cell " << cell;
      EXPECT_FLOAT_EQ(actual.h, expected.h) << "cell " << cell;
    }
  }
}

TEST(LayoutGeometry, CellsTileTheCanvasWithoutOverlap) {
  for (int type = 0; type < layout_geometry::kLayoutCount; ++type) {
    const int grid = layout_geometry::kLayouts[type].grid;
    // One counter per grid square, row by row. A 2 × 2 span at the origin of a 3-column grid
    // raises entries 0, 1, 3 and 4.
    std::vector<int> covered(grid * grid, 0);
    for (int cell = 0; cell < layout_geometry::CellsOfLayout(type); ++cell) {
      const layout_geometry::CellSpan& span = layout_geometry::kLayouts[type].spans[cell];
      for (int r = span.row; r < span.row + span.rows; ++r) {
        for (int c = span.column; c < span.column + span.columns; ++c) ++covered[r * grid + c];
      }
    }
    // Zero would mean a gap, two or more an overlap.
    for (int count : covered) EXPECT_EQ(count, 1) << "layout " << type;
  }
}

// Probes just past both ends: 12 follows the last layout, 11, and cell 4 follows the last cell of
// a 4-cell layout.
TEST(LayoutGeometry, BadLayoutsAndCellsHaveNoRectangle) {
  Rect rect;
  EXPECT_EQ(layout_geometry::CellsOfLayout(-1), 0);
  EXPECT_EQ(layout_geometry::CellsOfLayout(12), 0);
  EXPECT_FALSE(layout_geometry::CellRect(12, 0, 1920, 1080, &rect));
  EXPECT_FALSE(layout_geometry::CellRect(1, 4, 1920, 1080, &rect));
  EXPECT_FALSE(layout_geometry::CellRect(1, -1, 1920, 1080, &rect));
  // Layout and cell are valid here, so only the null output can cause the refusal.
  EXPECT_FALSE(layout_geometry::CellRect(1, 0, 1920, 1080, nullptr));
}

}  // namespace
