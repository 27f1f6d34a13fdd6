// A motor provider that records the preset sheet's commands ("set 2", "to 0", "guard 1",
// "motor <direction>", ...) and answers them all with `answer`.
#pragma once

#include <string>
#include <vector>

#include "model/interface/i_small_providers.h"
#include "model/providers/settings/motor_direction.h"

namespace pages::live_logic_test {

// Turns each motor command into a short text in one shared list, so a test can check kinds,
// arguments and order in a single comparison. The preset, guard and calibration overrides go
// through record(), while the direction command writes its own entry, with the enum as its number.
// The settable answer lets a test play success or failure.
class RecordingPresetMotors final : public model::IMotorProvider {
 public:
  std::vector<std::string> calls;
  bool answer = true;
  QCoro::Task<bool> cameraControlMotorDirection(model::MotorDirection direction, model::ModelPtr,
                                                std::optional<int64_t>, int64_t,
                                                std::optional<int64_t>) override {
    calls.push_back("motor " + std::to_string(int(direction)));
    co_return answer;
  }
  QCoro::Task<bool> cameraControlPtzCorrect(model::ModelPtr) override { return record("correct", 0); }
  QCoro::Task<bool> configCameraSensorGuard(int64_t value, model::ModelPtr) override { return record("guard", value); }
  QCoro::Task<bool> setPresetLocation(int64_t n, model::ModelPtr) override { return record("set", n); }
  QCoro::Task<bool> toPresetLocation(int64_t n, model::ModelPtr) override { return record("to", n); }
  QCoro::Task<bool> deletePresetLocation(int64_t n, model::ModelPtr) override { return record("delete", n); }

 private:
  QCoro::Task<bool> record(std::string what, int64_t value) {
    // Calibration has no argument of its own, so it passes 0 and is logged as "correct 0".
    calls.push_back(what + " " + std::to_string(value));
    co_return answer;
  }
};

}  // namespace pages::live_logic_test
