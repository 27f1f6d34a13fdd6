/*
 * Decides which axes a motor can move and which command pair drives a direction. Both direction
 * queries go through one table, whose vertical flag picks the axis test, so a direction without a
 * row is neither supported nor given commands.
 */
#include "pages/app_video_preview/ptz/ptz_support.h"

#include <array>

#include "model/view_model/device_model.h"

namespace pages {

namespace ptz_support {

constexpr int64_t kMultiMotorKind = 6;

struct DirectionRow {
  DirectionMovement direction;
  PtzMotorCommands commands;
  bool vertical;
};

constexpr std::array<DirectionRow, 4> kDirections{{
    {DirectionMovement::right, {model::MotorDirection::startRight, model::MotorDirection::stopRight}, false},
    {DirectionMovement::up, {model::MotorDirection::startUp, model::MotorDirection::stopUp}, true},
    {DirectionMovement::left, {model::MotorDirection::startLeft, model::MotorDirection::stopLeft}, false},
    {DirectionMovement::down, {model::MotorDirection::startDown, model::MotorDirection::stopDown}, true},
}};

// Null for center, which has no row; callers must test for it. The pointer is into the static
// table and stays valid.
const DirectionRow* rowOf(DirectionMovement direction) {
  for (const auto& row : kDirections)
    if (row.direction == direction) return &row;
  return nullptr;
}

}  // namespace ptz_support

using namespace ptz_support;

std::string ptzMotorKindOf(const model::DeviceModel* device) {
  return device == nullptr ? std::string("1") : device->haveMotorValue.value();
}

// The flag alone is not enough: a device without privacy support is never treated as hidden.
bool isPtzPrivacyOn(const model::DeviceModel& device) {
  return device.support_privacy_pos.value() > 0 && device.privacyFlag.value();
}

bool isPtzHorizontalSupported(const std::string& haveMotorValue) {
  return haveMotorValue == "1" || haveMotorValue == "3";
}

bool isPtzVerticalSupported(const model::DeviceModel* device, const std::string& haveMotorValue, int motor) {
  if (haveMotorValue != "1" && haveMotorValue != "2") return false;
  // Motor 0 needs no device model, so a null device can still tilt here.
  if (motor == 0) return true;
  if (device == nullptr || device->supportMultiMotor.value() != kMultiMotorKind) return false;
  // Each mark affects its own motor only: with supportMultiMotor 6 and thirdMotorNoVertical 1,
  // motor 2 cannot tilt while motor 1 still can, unless secondMotorNoVertical is 1 too.
  if (motor == 1 && device->secondMotorNoVertical.value() == 1) return false;
  if (motor == 2 && device->thirdMotorNoVertical.value() == 1) return false;
  return true;
}

bool isPtzDirectionSupported(const model::DeviceModel* device, const std::string& haveMotorValue, int motor,
                             DirectionMovement direction) {
  const DirectionRow* row = rowOf(direction);
  if (row == nullptr) return false;
  return row->vertical ? isPtzVerticalSupported(device, haveMotorValue, motor)
                       : isPtzHorizontalSupported(haveMotorValue);
}

std::optional<PtzMotorCommands> ptzMotorCommandsOf(DirectionMovement direction) {
  const DirectionRow* row = rowOf(direction);
  if (row == nullptr) return std::nullopt;
  return row->commands;
}

}  // namespace pages
