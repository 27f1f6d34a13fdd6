// The white alarm light and red-blue warning light switches of the detection and alarm
// tab: a change shows at once with the row busy, goes to the camera, and a refusal turns
// the switch back; the row stays busy 500 ms after the answer. The white light's mode is
// kept per device only once the camera took it.
#pragma once

#include <QCoroTask>
#include <QPointer>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace pages {

class AlarmLightLogic {
 public:
  static constexpr const char* kTypeName = "AlarmLightLogic";
  static constexpr int64_t kWhiteOn = 2;
  static constexpr int64_t kWhiteOff = 0;

  // `owner` holds the state; nothing touches the state once it is gone.
  AlarmLightLogic(AppDeviceMonitorState& state, QObject* owner) : state_(state), owner_(owner) {}

  core::Rx<bool> whiteEnableLoading{false};
  core::Rx<bool> redBlueLoading{false};

  // True when the camera took the change.
  QCoro::Task<bool> controlWhiteLightEnable(bool on);
  QCoro::Task<bool> clickRedBlueCell(bool on);

 private:
  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
