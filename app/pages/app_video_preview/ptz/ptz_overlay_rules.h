// Which directions a cell's overlay joystick may move: left and right need the pan
// axis, up and down the tilt axis; `center` is never a movement.
#pragma once

#include "pages/app_video_preview/ptz/direction_movement.h"
#include "pages/app_video_preview/ptz/ptz_control_target.h"

namespace pages {

bool isPtzOverlayDirectionAllowed(const LivePtzOverlayCapabilities& capabilities, DirectionMovement direction);

}  // namespace pages
