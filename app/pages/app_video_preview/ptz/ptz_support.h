// Which directions a pan-tilt camera can move, and the motor commands that start and
// stop each direction. Shared by the panel joystick, the cell overlays and the keyboard.
#pragma once

#include <optional>
#include <string>

#include "model/providers/settings/motor_direction.h"
#include "pages/app_video_preview/ptz/direction_movement.h"

namespace model {
class DeviceModel;
}

namespace pages {

// The device's pan-tilt kind as text ("1" both axes, "2" tilt only, "3" pan only);
// "1" for an absent device.
std::string ptzMotorKindOf(const model::DeviceModel* device);

// The privacy position is supported and switched on: the camera must not be moved.
bool isPtzPrivacyOn(const model::DeviceModel& device);

// Pan: kind "1" or "3".
bool isPtzHorizontalSupported(const std::string& haveMotorValue);
// Tilt: kind "1" or "2"; a motor other than 0 needs a known multi-motor device
// (`supportMultiMotor` 6) whose second (third) lens is not marked as unable to tilt.
bool isPtzVerticalSupported(const model::DeviceModel* device, const std::string& haveMotorValue, int motor);
// The axis test of the direction; false for `center`.
bool isPtzDirectionSupported(const model::DeviceModel* device, const std::string& haveMotorValue, int motor,
                             DirectionMovement direction);

struct PtzMotorCommands {
  model::MotorDirection start;
  model::MotorDirection stop;
};
// The start and stop commands of a direction; none for `center`.
std::optional<PtzMotorCommands> ptzMotorCommandsOf(DirectionMovement direction);

}  // namespace pages
