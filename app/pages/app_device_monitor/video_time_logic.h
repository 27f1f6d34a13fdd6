// The record length of the detection and alarm tab: how long the camera records after an
// alarm, automatic or a number of seconds. The choices depend on the camera (automatic
// only where offered, 45 and 60 seconds not on battery cameras); the mark follows the
// length read from the camera. A choice goes to the camera with its alarm settings, which
// are sent only once the camera's alarm kind and level are known.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace model {
class DeviceModel;
}

namespace pages {

class VideoTimeLogic {
 public:
  static constexpr const char* kTypeName = "VideoTimeLogic";
  static constexpr int kAuto = 1;

  // `owner` holds the state; nothing touches the state once it is gone.
  VideoTimeLogic(AppDeviceMonitorState& state, QObject* owner);

  std::vector<VideoDurationModel> _sampleData;
  core::Rx<int> _videoDuration{5};  // the duration marked last

  // The choices for the selected camera, none marked.
  void initSampleDataVideoTime();
  // Reads the camera's length (unless the caller just did) and marks its choice; nothing
  // when the selection changed meanwhile.
  QCoro::Task<void> initVideoTimeSelectModel(bool read = true);
  // The camera's length as a choice: 1 in automatic mode, at most 30 on battery cameras.
  QCoro::Task<std::optional<int>> _getDuration(std::shared_ptr<model::DeviceModel> device);
  // Marks the choice and sends it; true when the camera took it.
  QCoro::Task<bool> _clickDurationCell(int duration);

  // What the record-length row shows: "自动", the seconds with "s", or nothing.
  static QString valueText(const model::DeviceModel& device);

 private:
  void mark(std::optional<int> duration);

  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
