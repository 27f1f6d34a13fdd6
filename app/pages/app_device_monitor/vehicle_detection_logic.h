// The vehicle detection row: the camera's own vehicle function (detection, and the frames
// drawn around vehicles in its video). The row shows only once the camera has reported
// support; a switch moves only when the camera took the change. Each operation keeps the
// device it started with, and an answer for a device no longer selected leaves the tab alone.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <memory>

#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace model {
class DeviceModel;
}

namespace pages {

class VehicleDetectionLogic {
 public:
  static constexpr const char* kTypeName = "VehicleDetectionLogic";

  // `owner` holds the state; nothing touches the state once it is gone.
  VehicleDetectionLogic(AppDeviceMonitorState& state, QObject* owner) : state_(state), owner_(owner) {}

  // Hides the row and reads the selected camera's vehicle settings.
  QCoro::Task<void> initVehicleDetection();
  // The two switches; nothing while that switch's change is out.
  QCoro::Task<void> setVehicleDetectionEnabled(bool on);
  QCoro::Task<void> setVehicleFrameOidEnabled(bool on);

 private:
  enum class Switch { detection, frame };
  QCoro::Task<void> change(Switch which, bool on);

  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
