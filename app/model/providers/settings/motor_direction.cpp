/*
 * Ties each pan-tilt move to its name, its motor operation and its device command number in one
 * constant table. The lookup, the text form and the callers in the motor provider all read their
 * row by the move's enum value, so the table's order carries meaning. The table is built once, on
 * first use, and is not changed after that.
 */
#include "model/providers/settings/motor_direction.h"

namespace model {

const std::array<MotorDirectionRow, 17>& motorDirectionTable() {
  using D = MotorDirection;
  using O = device::MotorOperation;
  // The rows must stand in the order of the enum, since a row is found by position: startLeft is
  // value 6 and so the seventh row. A row out of place would send another move without any error.
  static const std::array<MotorDirectionRow, 17> table{{
      {D::startUp, "startUp", O::startUp, 0},
      {D::startDown, "startDown", O::startDown, 2},
      {D::stopUp, "stopUp", O::stopUp, 1},
      {D::stopDown, "stopDown", O::stopDown, 3},
      {D::vertical, "vertical", O::startUpAndDown, 26},
      {D::stopVertical, "stopVertical", O::stopUpAndDown, 27},
      {D::startLeft, "startLeft", O::startLeft, 4},
      {D::startRight, "startRight", O::startRight, 6},
      {D::stopLeft, "stopLeft", O::stopLeft, 5},
      {D::stopRight, "stopRight", O::stopRight, 7},
      {D::horizontal, "horizontal", O::startLeftAndRight, 28},
      {D::stopHorizontal, "stopHorizontal", O::stopLeftAndRight, 29},
      {D::startCircleLoop, "startCircleLoop", O::startCircleLoop, 80},
      {D::startUpAndDownLoop, "startUpAndDownLoop", O::startUpAndDownLoop, 79},
      {D::startPolylineLoop, "startPolylineLoop", O::startPolylineLoop, 78},
      {D::startPresetCruise, "startPresetCruise", O::startPresetCruise, 22},
      {D::stopPresetCruise, "stopPresetCruise", O::stopPresetCruise, 23},
  }};
  return table;
}

const MotorDirectionRow& motorDirectionRow(MotorDirection direction) {
  // A value cast from outside the enum, such as 17, makes at() throw std::out_of_range instead of
  // reading past the table.
  return motorDirectionTable().at(static_cast<size_t>(direction));
}

std::string toString(MotorDirection direction) {
  return std::string("MotorDirection.") + motorDirectionRow(direction).name;
}

bool isVerticalMove(MotorDirection direction) {
  // The vertical and stopVertical patrols do not count here, so they are still sent to a motor
  // that cannot tilt.
  return direction == MotorDirection::startUp || direction == MotorDirection::startDown ||
         direction == MotorDirection::stopUp || direction == MotorDirection::stopDown;
}

}  // namespace model
