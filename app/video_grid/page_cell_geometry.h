// Where the cells of one page lie in a view: the page fills the largest centred 16:9
// area of the view, and its cells come from the compositor's layout table, so every
// layer drawn over a page (the grid, its drop cells, its waiting and ended cells)
// lines up with the composited page beneath.
#pragma once

#include <QRectF>
#include <QSizeF>

#include "player_binding/player_modes.h"

namespace video_grid {

inline constexpr double kPageAspect = 16.0 / 9.0;

// The centred 16:9 area a page fills in a view of `size` (empty for an empty view).
QRectF fittedPageArea(QSizeF size);
// Cell `position` of `layout` inside `area`; empty for a position outside the layout.
QRectF pageCellRect(player_binding::LayoutMode layout, int position, const QRectF& area);

}  // namespace video_grid
