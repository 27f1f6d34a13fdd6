#include "live_extension/page/extension_cell_geometry.h"

#include <cstdint>

#include "layout_geometry/layout_geometry.h"

namespace live_extension {

std::vector<QRectF> extensionLayoutCellRects(int layout) {
  std::vector<QRectF> rects;
  const int cells = layout_geometry::CellsOfLayout(layout);
  for (int cell = 0; cell < cells; ++cell) {
    layout_geometry::Rect rect;
    if (layout_geometry::CellRect(layout, cell, 1.0f, 1.0f, &rect)) rects.emplace_back(rect.x, rect.y, rect.w, rect.h);
  }
  return rects;
}

int extensionLocalIndex(int layout, int page, int pageIndex) {
  const int cells = layout_geometry::CellsOfLayout(layout);
  if (cells <= 0 || pageIndex < 0 || pageIndex >= kExtensionCells) return -1;
  // The grid reports a cell by its index in the window; the page's own index maps alike.
  const int64_t local = int64_t(page) * cells + pageIndex % cells;
  return local < kExtensionCells ? int(local) : -1;
}

}  // namespace live_extension
