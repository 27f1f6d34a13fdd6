/*
 * Keeps a square cut inside a picture, using whole picture pixels throughout. The constructor
 * places the cut; move and dragCorner then replace it, each clamping its result against the stored
 * picture size. cropCornerAt holds no state: a caller asks it which corner a press hit and passes
 * that corner to dragCorner.
 */
#include "pages/app_system_settings/avatar_crop_frame.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace pages::system_settings {

AvatarCropFrame::AvatarCropFrame(QSize picture) : picture_(picture) {
  const int side = std::min(picture.width(), picture.height());
  // A 300x200 picture gives side 200 at (50, 0).
  cut_ = QRect((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
}

void AvatarCropFrame::move(QPoint delta) {
  const int x = std::clamp(cut_.x() + delta.x(), 0, picture_.width() - cut_.width());
  const int y = std::clamp(cut_.y() + delta.y(), 0, picture_.height() - cut_.height());
  cut_.moveTo(x, y);
}

void AvatarCropFrame::dragCorner(Corner corner, QPoint point) {
  const bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
  const bool top = corner == Corner::topLeft || corner == Corner::topRight;
  // The fixed corner, as the edge coordinates it pins (exclusive right and bottom).
  const int fixedX = left ? cut_.x() + cut_.width() : cut_.x();
  const int fixedY = top ? cut_.y() + cut_.height() : cut_.y();
  // The largest side the fixed corner leaves towards the dragged one. In a 300x200 picture with
  // the cut (50, 0, 200, 200), dragging topLeft to (100, 90) has the fixed corner (250, 200), room
  // 200 and wanted 150, giving the cut (100, 50, 150, 150).
  const int room = std::min(left ? fixedX : picture_.width() - fixedX, top ? fixedY : picture_.height() - fixedY);
  const int wanted = std::max(std::abs(point.x() - fixedX), std::abs(point.y() - fixedY));
  // Lowering the minimum to the room keeps the clamp's lower bound from exceeding its upper one,
  // which std::clamp requires.
  const int smallest = std::min(kMinSide, room);
  const int side = std::clamp(wanted, smallest, std::max(room, smallest));
  cut_ = QRect(left ? fixedX - side : fixedX, top ? fixedY - side : fixedY, side, side);
}

std::optional<AvatarCropFrame::Corner> cropCornerAt(const QRect& cut, QPoint point, int reach) {
  using Corner = AvatarCropFrame::Corner;
  const int right = cut.x() + cut.width(), bottom = cut.y() + cut.height();
  const std::array<std::pair<Corner, QPoint>, 4> corners{{{Corner::topLeft, {cut.x(), cut.y()}},
                                                          {Corner::topRight, {right, cut.y()}},
                                                          {Corner::bottomLeft, {cut.x(), bottom}},
                                                          {Corner::bottomRight, {right, bottom}}}};
  std::optional<Corner> nearest;
  // Starting one past reach lets a distance of exactly reach count; on a tie the earlier corner in
  // the list stays.
  int best = reach + 1;
  for (const auto& [corner, at] : corners) {
    const int distance = std::max(std::abs(point.x() - at.x()), std::abs(point.y() - at.y()));
    if (distance < best) {
      best = distance;
      nearest = corner;
    }
  }
  return nearest;
}

}  // namespace pages::system_settings
