/*
 * Holds the one shared play mode, created as livePlayMode on first use.
 */
#include "model/pc_utils/desktop_play_mode.h"

namespace model {

core::Rx<DesktopPlayMode>& activePlayMode() {
  static core::Rx<DesktopPlayMode> mode{DesktopPlayMode::livePlayMode};
  return mode;
}

}  // namespace model
