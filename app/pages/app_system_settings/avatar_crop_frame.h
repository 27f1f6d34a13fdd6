// The avatar's square cut of a picture, in the picture's own pixels, as the crop dialog's
// frame moves it: it starts as the largest centred square, moves with a drag inside it,
// and grows or shrinks with a drag of a corner while the opposite corner stays; it
// always stays a square inside the picture, at least kMinSide pixels wide (or the
// picture's shorter side, when that is smaller).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace pages::system_settings {

class AvatarCropFrame {
 public:
  static constexpr int kMinSide = 32;
  enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

  explicit AvatarCropFrame(QSize picture);

  const QRect& cut() const { return cut_; }
  // Moves the cut by `delta`, stopping at the picture's edges.
  void move(QPoint delta);
  // Drags `corner` to `point`: the side is the larger of the two distances to the fixed
  // opposite corner, kept within the picture and at least the smallest side.
  void dragCorner(Corner corner, QPoint point);

 private:
  QSize picture_;
  QRect cut_;
};

// The corner of `cut` within `reach` of `point` (the nearest), none when none is.
std::optional<AvatarCropFrame::Corner> cropCornerAt(const QRect& cut, QPoint point, int reach);

}  // namespace pages::system_settings
