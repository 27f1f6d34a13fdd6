/*
 * Ties each joystick direction to the one axis flag it depends on, so a pan-only cell accepts left
 * and right and refuses the rest.
 */
#include "pages/app_video_preview/ptz/ptz_overlay_rules.h"

namespace pages {

bool isPtzOverlayDirectionAllowed(const LivePtzOverlayCapabilities& capabilities, DirectionMovement direction) {
  switch (direction) {
    case DirectionMovement::left:
    case DirectionMovement::right:
      return capabilities.horizontal;
    case DirectionMovement::up:
    case DirectionMovement::down:
      return capabilities.vertical;
    case DirectionMovement::center:
      break;
  }
  return false;
}

}  // namespace pages
