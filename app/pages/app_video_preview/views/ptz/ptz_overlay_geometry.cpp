/*
 * Turns a layout into cell fractions and a cell's size into the joystick's square, using a size
 * table and no stored state.
 */
#include "pages/app_video_preview/views/ptz/ptz_overlay_geometry.h"

#include <algorithm>

#include "pages/app_video_preview/live_layout_mode.h"
#include "video_grid/page_cell_geometry.h"

namespace pages {
namespace ptz_overlay_geometry {

constexpr int kMaxCells = 16;
constexpr double kMinSide = 24;

struct SizeRow {
  int fromCells;  // the row holds from this number of cells up to the next row's
  double rightMargin, bottomOffset, largest;
};

// Must stay sorted by fromCells, because the lookup keeps the last row that fits.
constexpr SizeRow kSizes[] = {
    {1, 8, 52, 104},
    {2, 8, 52, 84},
    {5, 6, 48, 68},
    {10, 4, 46, 52},
};

}  // namespace ptz_overlay_geometry

using namespace ptz_overlay_geometry;

std::vector<QRectF> ptzOverlayRects(player_binding::LayoutMode layout) {
  const int cells = layoutCellsPerPage(layout);
  std::vector<QRectF> rects;
  if (cells > kMaxCells) return rects;
  const QRectF unit(0, 0, 1, 1);
  for (int k = 0; k < cells; ++k) rects.push_back(video_grid::pageCellRect(layout, k, unit));
  return rects;
}

// The side is the smallest of the row's limit and the room left in the cell. Four cells use the
// row from 2: a 400 x 300 cell gives min(84, 384, 240) = 84, a 100 x 90 cell min(84, 84, 30) = 30.
std::optional<PtzOverlayJoystickBox> ptzOverlayJoystickBox(int cells, QSizeF cell) {
  if (cells < 1) return std::nullopt;
  const SizeRow* row = &kSizes[0];
  for (const SizeRow& candidate : kSizes) {
    if (cells >= candidate.fromCells) row = &candidate;
  }
  const double side = std::min({row->largest, cell.width() - 2 * row->rightMargin,
                                cell.height() - row->bottomOffset - row->rightMargin});
  if (side < kMinSide) return std::nullopt;
  return PtzOverlayJoystickBox{side, row->rightMargin, row->bottomOffset};
}

// For a 400 x 300 cell at the origin and side 84, the square starts at (308, 164).
QRectF ptzOverlayJoystickRect(const QRectF& cell, const PtzOverlayJoystickBox& box) {
  return QRectF(cell.right() - box.rightMargin - box.side, cell.bottom() - box.bottomOffset - box.side, box.side,
                box.side);
}

}  // namespace pages
