// The detection-area row: which area a tap edits (people's while the camera detects
// people or runs on battery, else motion's) and the opening of its editor, the
// detection-area dialog.
#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace model {
class DeviceModel;
}

namespace pages {

// The kinds of area a camera keeps a grid for, in the order of their codes.
enum class CustomAreaType { MoveDetect, HumanDetect, OffPostDetect, FaceDetect, FaceRecognition };

class RegionalCellLogic {
 public:
  static constexpr const char* kTypeName = "RegionalCellLogic";

  explicit RegionalCellLogic(AppDeviceMonitorState& state);

  static CustomAreaType areaTypeOf(const model::DeviceModel& device);

  // Opens the area editor for a device (tests put their own).
  using Opener = std::function<QCoro::Task<void>(std::shared_ptr<model::DeviceModel>, CustomAreaType)>;
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  QCoro::Task<void> clickReg();

 private:
  AppDeviceMonitorState& state_;
  Opener opener_;
};

}  // namespace pages
