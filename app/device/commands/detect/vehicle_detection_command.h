// Vehicle detection of a camera ("trans_cmd_string.cgi" cmd 4600: command 0 reads,
// 1 sets). Made for every camera by the creation pass. UI thread only.
#pragma once

#include "device/commands/camera_command.h"
#include "device/commands/feature_command.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class VehicleDetectionCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::vehicleDetectionCommand;
  explicit VehicleDetectionCommand(CameraDevice& command) : FeatureCommand(command, "VehicleDetectionCommand") {}

  // A supporting reply without "sensitive" fails (logged): the support flag is set,
  // the other fields keep their values.
  QCoro::Task<bool> getVehicleDetectionParam();
  QCoro::Task<bool> setVehicleDetectionIsEnable(int enable);
  // Also switches vehicle detection on ("enable=1").
  QCoro::Task<bool> setVehicleDetectionIsFrameOid(int frameOid);

  bool isSupportVehicleDetection = false;
  bool isEnableVehicleDetection = false;
  int vehicleDetectionSensitive = 2;
  bool isEnableVehicleDetectionFrameOid = false;
};

// The session's VehicleDetectionCommand, or null while the creation pass has not made it.
inline VehicleDetectionCommand* vehicleDetectionCommand(const CameraCommand& admin) {
  return static_cast<VehicleDetectionCommand*>(admin.slot(FeatureSlot::vehicleDetectionCommand));
}

}  // namespace device
