// Where a pan-tilt camera's motors point: per motor (the "channel=" of a move, 0 when
// absent) the pan (0-3600) and tilt (0-900) position, the move running with its speed
// and lens, and the preset last gone to; presets 0-4 keep motor 0's position. A move
// runs from its start at `speed` x 10 steps a second until a stop; the position is
// brought up to date at every command. Each carried-out command logs
// {"event":"ptz","device":...,"motor":m,"motion":...,"speed":s,"lens":l,"pan":p,"tilt":t,"preset":n}
// to camsim's log, a refused one {"event":"ptz","device":...,"refused":"<argument>"}.
// Shared by the camera's own commands and the NVR's "ipc_ptz" for a channel camera.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device.h"

namespace camsim::control {

inline constexpr int kPtzMotors = 3;
inline constexpr int64_t kPtzDefaultSpeed = 5;
inline constexpr int64_t kPtzMaxSpeed = 10;

enum class PtzDirection { up, down, left, right };

// The motor starts moving; a move it was making ends first.
void startPtzMove(Device& camera, int motor, PtzDirection direction, int64_t speed, std::optional<int64_t> lens);
// The motor stops (a stop when it stands still changes nothing).
void stopPtzMove(Device& camera, int motor);
// Preset `preset` (0-4) keeps motor 0's position, or goes to it: false when it was
// never stored (the camera stays where it is).
void storePtzPreset(Device& camera, int preset);
bool goToPtzPreset(Device& camera, int preset);
void logPtzRefusal(const Device& camera, const std::string& argument);

}  // namespace camsim::control
