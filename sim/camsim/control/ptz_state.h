// The pan-tilt state a camera keeps (presets, watch position, cruises, calibration),
// shared by its own commands and the NVR's "ipc_ptz" for a channel camera.
#pragma once

#include <cstdint>

#include "device.h"

namespace camsim::control {

// Applies an "ipc_ptz" command to the channel camera; false for a parameter the
// command cannot take.
bool applyNvrPtz(Device& camera, int64_t command, int64_t param);

}  // namespace camsim::control
