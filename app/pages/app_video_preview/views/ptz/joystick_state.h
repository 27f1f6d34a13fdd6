// What a joystick on screen holds between pointer events: the knob's offset from the
// centre of the base, the direction chosen and which highlight band is lit. Turns a
// pointer position into a direction (sectors bounded by the diagonals; a diagonal or
// the centre keeps the direction held), releases to the centre and shows a direction
// driven from elsewhere. Plain data, no painting.
#pragma once

#include "pages/app_video_preview/ptz/direction_movement.h"

namespace pages {

class JoystickState {
 public:
  JoystickState(double zoneR, double handleR) : zoneR(zoneR), handleR(handleR) {}

  // The pointer at (px, py) in the joystick's own coordinates; `vertical` and
  // `horizontal` say which axes may move. Leaves the chosen direction in `direction`.
  void parser(double px, double py, bool vertical, bool horizontal);
  // Knob to the centre, direction `center`, no band.
  void reset();
  // Shows `direction` with the knob on the rim of its side; the axes are not consulted.
  void applyExternalDirection(DirectionMovement direction);

  // The radius of the whole base.
  double baseRadius() const { return zoneR + handleR; }

  const double zoneR;
  const double handleR;
  double centerX = 0;
  double centerY = 0;
  DirectionMovement direction = DirectionMovement::center;
  bool isLeft = false, isTop = false, isRight = false, isbottom = false;

 private:
  void setFlags(DirectionMovement lit);
};

}  // namespace pages
