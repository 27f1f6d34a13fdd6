// The play mode in front in the process, which decides the NVR channel a desktop
// wrapper shows. The device video sync service keeps it (its activePlayMode is this
// slot) and switches it as the pages come to the front; code below the service's
// layer reads it here.
#pragma once

#include "core/rx.h"
#include "player_binding/player_modes.h"

namespace model {

using player_binding::DesktopPlayMode;

// The process-wide slot (live play at start).
core::Rx<DesktopPlayMode>& activePlayMode();

}  // namespace model
