// MotorProvider: pan-tilt moves, patrols, presets 0 to 4, the guard position (0 to 16)
// and self-calibration of a camera, through its motor family. False when the model has
// no DeviceInfo or the device has no motor; moves answer whether the command was written.
#pragma once

#include "model/interface/i_small_providers.h"
#include "model/providers/settings/motor_direction.h"

namespace model {

class MotorProvider : public IMotorProvider {
 public:
  QCoro::Task<bool> cameraControlMotorDirection(MotorDirection direction, ModelPtr model,
                                                std::optional<int64_t> currBinocular = std::nullopt,
                                                int64_t motor = 0,
                                                std::optional<int64_t> motorSpeed = std::nullopt) override;
  QCoro::Task<bool> cameraControlPtzCorrect(ModelPtr model) override;
  QCoro::Task<bool> configCameraSensorGuard(int64_t value, ModelPtr model) override;
  QCoro::Task<bool> setPresetLocation(int64_t index, ModelPtr model) override;
  QCoro::Task<bool> toPresetLocation(int64_t index, ModelPtr model) override;
  QCoro::Task<bool> deletePresetLocation(int64_t index, ModelPtr model) override;

  // Whether the chosen motor cannot tilt, so a vertical move is skipped.
  static bool motorCannotTilt(const DeviceModel& model, int64_t motor);
};

}  // namespace model
