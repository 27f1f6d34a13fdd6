/*
 * Fits a 16:9 page into a view and places a layout's cells inside it, both as rectangles in the
 * view's coordinates.
 */
#include "video_grid/page_cell_geometry.h"

#include "layout_geometry/layout_geometry.h"

namespace video_grid {

QRectF fittedPageArea(QSizeF size) {
  const double w = size.width();
  const double h = size.height();
  if (w <= 0 || h <= 0) return QRectF();
  // A 1000x500 view has ratio 2, above 1.78, so height decides: about 888.9 wide with 55.6 free at
  // each side.
  if (w / h > kPageAspect) {
    const double fitted = h * kPageAspect;
    return QRectF((w - fitted) / 2, 0, fitted, h);
  }
  const double fitted = w / kPageAspect;
  return QRectF(0, (h - fitted) / 2, w, fitted);
}

QRectF pageCellRect(player_binding::LayoutMode layout, int position, const QRectF& area) {
  layout_geometry::Rect rect;
  if (!layout_geometry::CellRect(player_binding::indexOf(layout), position, static_cast<float>(area.width()),
                                 static_cast<float>(area.height()), &rect)) {
    return QRectF();
  }
  // The table works from an origin of 0,0, so the area's own offset is added here.
  return QRectF(area.x() + rect.x, area.y() + rect.y, rect.w, rect.h);
}

}  // namespace video_grid
