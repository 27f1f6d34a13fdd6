// The one call the preset sheet makes of the joystick's side: a start (or stop) motor
// command of the selected device, not awaited.
#pragma once

#include "model/providers/settings/motor_direction.h"

namespace pages {

class PtzMotorControl {
 public:
  virtual ~PtzMotorControl() = default;
  // An NVR's channel `realNVRCamera`, else the camera's motor. A start on a battery
  // below 20 % sends nothing and tells the user after 250 ms.
  virtual void _cameraControlMotor(model::MotorDirection direction, int motor) = 0;
};

}  // namespace pages
