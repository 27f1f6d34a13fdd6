// The seventeen pan-tilt moves in their fixed order (the live page's PTZ controls pass
// them to MotorProvider; the NVR relay maps the same values), with the motor family's
// operation and the device's command number of each.
#pragma once

#include <array>
#include <string>

#include "device/commands/control/ptz_command.h"

namespace model {

enum class MotorDirection {
  startUp,
  startDown,
  stopUp,
  stopDown,
  vertical,
  stopVertical,
  startLeft,
  startRight,
  stopLeft,
  stopRight,
  horizontal,
  stopHorizontal,
  startCircleLoop,
  startUpAndDownLoop,
  startPolylineLoop,
  startPresetCruise,
  stopPresetCruise,
};

struct MotorDirectionRow {
  MotorDirection direction;
  const char* name;
  device::MotorOperation operation;
  int deviceCommand;  // "decoder_control.cgi?command=" n
};

const std::array<MotorDirectionRow, 17>& motorDirectionTable();
const MotorDirectionRow& motorDirectionRow(MotorDirection direction);
// "MotorDirection." and the value's name.
std::string toString(MotorDirection direction);
// startUp, startDown, stopUp, stopDown: the moves a motor without tilt cannot make.
bool isVerticalMove(MotorDirection direction);

}  // namespace model
