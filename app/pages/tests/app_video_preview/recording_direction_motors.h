// A motor provider that records the pan-tilt moves the live page sends (direction,
// device, motor) and refuses every preset and calibration command.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/interface/i_small_providers.h"
#include "model/providers/settings/motor_direction.h"
#include "model/view_model/device_model.h"

namespace pages::live_logic_test {

// Replaces the motor provider in live page tests. Each direction command is appended to a public
// list in arrival order and answered with success, so a test can compare whole MotorCall values
// through the defaulted equality. The other commands leave that list untouched and answer false.
struct MotorCall {
  model::MotorDirection direction;
  std::string deviceId;
  int64_t motor;
  bool operator==(const MotorCall&) const = default;
};

class RecordingDirectionMotors final : public model::IMotorProvider {
 public:
  std::vector<MotorCall> calls;
  QCoro::Task<bool> cameraControlMotorDirection(model::MotorDirection direction, model::ModelPtr model,
                                                std::optional<int64_t>, int64_t motor,
                                                std::optional<int64_t>) override {
    // A null model is logged with an empty device id instead of being dereferenced. The two
    // optional arguments are dropped, so calls that differ only in them compare equal.
    calls.push_back({direction, model ? model->id : std::string(), motor});
    co_return true;
  }
  QCoro::Task<bool> cameraControlPtzCorrect(model::ModelPtr) override { co_return false; }
  QCoro::Task<bool> configCameraSensorGuard(int64_t, model::ModelPtr) override { co_return false; }
  QCoro::Task<bool> setPresetLocation(int64_t, model::ModelPtr) override { co_return false; }
  QCoro::Task<bool> toPresetLocation(int64_t, model::ModelPtr) override { co_return false; }
  QCoro::Task<bool> deletePresetLocation(int64_t, model::ModelPtr) override { co_return false; }
};

}  // namespace pages::live_logic_test
