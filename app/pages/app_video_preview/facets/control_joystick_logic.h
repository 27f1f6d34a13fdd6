// The PTZ joystick's side of the live page controller.
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

namespace model {
class DeviceModel;
}

namespace pages {

// Centre 0, right 1, up 2, left 3, down 4 (also the extension protocol's number).
enum class DirectionMovement { center = 0, right, up, left, down };

class ControlJoystickLogic {
 public:
  static constexpr const char* kTypeName = "ControlJoystickLogic";
  virtual ~ControlJoystickLogic() = default;

  // A direction reported by the panel joystick, a cell's overlay or the keyboard: stops
  // the movement recorded in `preDirection`, then starts the new one; the commands are
  // not awaited. `capabilityDevice` decides the axes (null: the selected device).
  virtual void handleListener(DirectionMovement direction, int motor, const model::DeviceModel* capabilityDevice) = 0;
  // Sends the stop of `direction` to a remembered target and completes when it was
  // written; `center` sends nothing.
  virtual QCoro::Task<void> stopPtzMovementForTarget(std::optional<int> currBinocular,
                                                     std::shared_ptr<model::DeviceModel> device,
                                                     DirectionMovement direction, bool isNvr, int motor,
                                                     int nvrChannel) = 0;
};

}  // namespace pages
