// Where a live extension window's cells are: each layout's cell rectangles in the
// picture and the local index (0..63) of a cell of the page shown.
#pragma once

#include <QRectF>
#include <vector>

namespace live_extension {

inline constexpr int kExtensionCells = 64;

// Each cell's rectangle of a layout (0..11), in page-index order, as fractions of the
// video surface (x, y, w, h); empty for an unknown layout.
std::vector<QRectF> extensionLayoutCellRects(int layout);
// The local index of a cell of `page` of `layout` (its page index, or its local index,
// taken modulo the cells per page); -1 beyond the window's 64 cells.
int extensionLocalIndex(int layout, int page, int pageIndex);

}  // namespace live_extension
