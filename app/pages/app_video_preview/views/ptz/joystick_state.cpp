#include "pages/app_video_preview/views/ptz/joystick_state.h"

#include <cmath>
#include <numbers>

namespace pages {

void JoystickState::setFlags(DirectionMovement lit) {
  isRight = lit == DirectionMovement::right;
  isTop = lit == DirectionMovement::up;
  isLeft = lit == DirectionMovement::left;
  isbottom = lit == DirectionMovement::down;
}

void JoystickState::parser(double px, double py, bool vertical, bool horizontal) {
  const double x = px - baseRadius();
  const double y = py - baseRadius();
  centerX = x;
  centerY = y;
  // atan2(x, y): 0 straight down, pi/2 right, pi up, 3pi/2 left.
  double theta = std::atan2(x, y);
  if (x < 0) theta += 2 * std::numbers::pi;
  if (std::hypot(x, y) > zoneR) {
    centerX = zoneR * std::cos(theta - std::numbers::pi / 2);
    centerY = -zoneR * std::sin(theta - std::numbers::pi / 2);
  }
  // A position on a diagonal (the centre included) chooses nothing.
  if (x > std::abs(y)) direction = DirectionMovement::right;
  else if (-y > std::abs(x)) direction = DirectionMovement::up;
  else if (-x > std::abs(y)) direction = DirectionMovement::left;
  else if (y > std::abs(x)) direction = DirectionMovement::down;
  if (std::abs(x) != std::abs(y)) setFlags(direction);

  const bool isVertical = direction == DirectionMovement::up || direction == DirectionMovement::down;
  const bool isHorizontal = direction == DirectionMovement::left || direction == DirectionMovement::right;
  if ((isVertical && !vertical) || (isHorizontal && !horizontal)) {
    direction = DirectionMovement::center;
    centerX = 0;
    centerY = 0;
    setFlags(DirectionMovement::center);
  }
}

void JoystickState::reset() {
  centerX = 0;
  centerY = 0;
  direction = DirectionMovement::center;
  setFlags(DirectionMovement::center);
}

void JoystickState::applyExternalDirection(DirectionMovement external) {
  direction = external;
  setFlags(external);
  centerX = 0;
  centerY = 0;
  switch (external) {
    case DirectionMovement::right: centerX = zoneR; break;
    case DirectionMovement::up: centerY = -zoneR; break;
    case DirectionMovement::left: centerX = -zoneR; break;
    case DirectionMovement::down: centerY = zoneR; break;
    case DirectionMovement::center: break;
  }
}

}  // namespace pages
