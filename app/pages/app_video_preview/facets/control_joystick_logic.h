// The PTZ joystick's side of the live page controller.
#pragma once

#include <optional>
#include <string>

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

  virtual void handleListener(DirectionMovement direction, int motor, const model::DeviceModel* capabilityDevice) = 0;
  virtual void stopPtzMovementForTarget(std::optional<int> lensIndex, const std::string& deviceId,
                                        DirectionMovement direction, bool isNvr, int motor, int nvrChannel) = 0;
};

}  // namespace pages
