/*
 * Turns move, preset, guard and calibration requests into calls on the device's motor family. Each
 * request first checks what it can on its own, then hands a small lambda to callFamily, which runs
 * it on the model's MotorCommand. Moves are translated through the direction table and sent by
 * sendMove. The provider itself keeps no state between calls.
 */
#include "model/providers/settings/motor_provider.h"

#include "model/providers/settings/setting_call.h"

namespace model {

namespace motor_provider {

using device::MotorCommand;
using device::MotorOperation;

// The start moves take the full options, the stops only the motor index. Everything that reaches
// the default, such as patrols and preset cruises, goes through run() with the operation alone, so
// binocular, speed and motor have no effect on it.
QCoro::Task<bool> sendMove(MotorCommand& motor, MotorOperation operation, device::MoveOptions options) {
  switch (operation) {
    case MotorOperation::startUp: return motor.startUp(options);
    case MotorOperation::startDown: return motor.startDown(options);
    case MotorOperation::startLeft: return motor.startLeft(options);
    case MotorOperation::startRight: return motor.startRight(options);
    case MotorOperation::stopUp: return motor.stopUp(options.motor);
    case MotorOperation::stopDown: return motor.stopDown(options.motor);
    case MotorOperation::stopLeft: return motor.stopLeft(options.motor);
    case MotorOperation::stopRight: return motor.stopRight(options.motor);
    default: return motor.run(operation);
  }
}

// Both ends are allowed. Callers test the 64-bit value before casting it to int; otherwise
// 4294967296 could be narrowed to 0 and pass for a valid preset.
bool inRange(int64_t value, int64_t last) { return value >= 0 && value <= last; }

}  // namespace motor_provider

using namespace motor_provider;
using settings::callFamily;

bool MotorProvider::motorCannotTilt(const DeviceModel& model, int64_t motor) {
  // Motor 0 is never held back by any of these flags. With supportMultiMotor at 1 every other
  // motor counts as unable to tilt; otherwise motors 1 and 2 each have their own flag, and motor 3
  // can tilt.
  return (motor != 0 && model.supportMultiMotor.value() == 1) ||
         (motor == 1 && model.secondMotorNoVertical.value() == 1) ||
         (motor == 2 && model.thirdMotorNoVertical.value() == 1);
}

QCoro::Task<bool> MotorProvider::cameraControlMotorDirection(MotorDirection direction, ModelPtr model,
                                                             std::optional<int64_t> currBinocular, int64_t motor,
                                                             std::optional<int64_t> motorSpeed) {
  if (!holdsDeviceInfo(model.get())) co_return false;
  auto ref = settings::deviceOf(*model);
  // The motor family is looked up before the tilt check, so a device without a motor answers false
  // even for a vertical move that would be skipped.
  if (!ref || !settings::familyOf<MotorCommand>(*ref->session)) co_return false;
  // A skipped vertical move answers true although nothing is sent, so the caller does not take it
  // for a failure.
  if (isVerticalMove(direction) && motorCannotTilt(*model, motor)) co_return true;
  const MotorOperation operation = motorDirectionRow(direction).operation;
  const int motorIndex = static_cast<int>(motor);
  co_return co_await callFamily<MotorCommand>(
      model, [operation, currBinocular, motorSpeed, motorIndex](MotorCommand& family) {
        device::MoveOptions options;
        // An argument that was not given leaves the default of MoveOptions in place.
        if (currBinocular) options.binocular = std::to_string(*currBinocular);
        if (motorSpeed) options.speed = static_cast<int>(*motorSpeed);
        options.motor = motorIndex;
        return sendMove(family, operation, std::move(options));
      });
}

QCoro::Task<bool> MotorProvider::cameraControlPtzCorrect(ModelPtr model) {
  co_return co_await callFamily<MotorCommand>(
      model, [](MotorCommand& family) { return family.run(MotorOperation::ptzCorrect); });
}

QCoro::Task<bool> MotorProvider::configCameraSensorGuard(int64_t value, ModelPtr model) {
  // A position outside 0 to 16 answers false before the device is reached: 16 goes through, 17
  // does not.
  if (!inRange(value, 16)) co_return false;
  const int preset = static_cast<int>(value);
  co_return co_await callFamily<MotorCommand>(
      model, [preset](MotorCommand& family) { return family.configCameraSensorGuard(preset); });
}

QCoro::Task<bool> MotorProvider::setPresetLocation(int64_t index, ModelPtr model) {
  if (!inRange(index, 4)) co_return false;
  const int preset = static_cast<int>(index);
  co_return co_await callFamily<MotorCommand>(
      model, [preset](MotorCommand& family) { return family.setPresetLocation(preset); });
}

QCoro::Task<bool> MotorProvider::toPresetLocation(int64_t index, ModelPtr model) {
  if (!inRange(index, 4)) co_return false;
  const int preset = static_cast<int>(index);
  co_return co_await callFamily<MotorCommand>(
      model, [preset](MotorCommand& family) { return family.toPresetLocation(preset); });
}

QCoro::Task<bool> MotorProvider::deletePresetLocation(int64_t index, ModelPtr model) {
  // As with setting and moving to a preset, index 4 is the last one accepted; -1 or 5 ends here
  // with nothing deleted.
  if (!inRange(index, 4)) co_return false;
  const int preset = static_cast<int>(index);
  co_return co_await callFamily<MotorCommand>(
      model, [preset](MotorCommand& family) { return family.deletePresetLocation(preset); });
}

}  // namespace model
