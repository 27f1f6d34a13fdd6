// The PTZ joystick of the live page: a direction reported by the panel joystick, a
// cell's overlay or the keyboard becomes the stop of the running movement and the start
// of the new one on the selected device (an NVR's channel `realNVRCamera`, else the
// camera's motor). Owned by the page's controller and registered under its tag; UI
// thread only. The commands are not awaited, except the stop of a remembered target.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

#include "pages/app_video_preview/parts/ptz_motor_control.h"
#include "pages/app_video_preview/ptz/direction_movement.h"

namespace model {
class DeviceModel;
}

namespace pages {

class AppVideoPreviewState;

class ControlJoystickLogic final : public QObject, public PtzMotorControl {
  Q_OBJECT

 public:
  static constexpr const char* kTypeName = "ControlJoystickLogic";

  explicit ControlJoystickLogic(AppVideoPreviewState& state);

  // Stops the movement recorded in `preDirection`, then starts the new one.
  // `capabilityDevice` decides the axes (null: the selected device).
  void handleListener(DirectionMovement direction, int motor, const model::DeviceModel* capabilityDevice);
  // Sends the stop of `direction` to a remembered target and completes when it was
  // written; `center` sends nothing.
  QCoro::Task<void> stopPtzMovementForTarget(std::optional<int> currBinocular,
                                             std::shared_ptr<model::DeviceModel> device, DirectionMovement direction,
                                             bool isNvr, int motor, int nvrChannel);
  void _cameraControlMotor(model::MotorDirection direction, int motor) override;
  void _cameraControlMotorStop(model::MotorDirection direction, int motor);
  // The lens of the stops handleListener sends: never one.
  std::optional<int> currentPtzBinocularIndex() const { return std::nullopt; }

 private:
  AppVideoPreviewState& state_;
};

}  // namespace pages
