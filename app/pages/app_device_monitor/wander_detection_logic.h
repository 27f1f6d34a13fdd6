// The loitering switch: sent to the camera with a 15 s loitering time; the busy mark
// stays for the send and half a second more, and a refusal turns the switch back.
#pragma once

#include <QCoroTask>
#include <QPointer>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace pages {

class WanderDetectionLogic {
 public:
  static constexpr const char* kTypeName = "WanderDetectionLogic";

  // `owner` holds the state; nothing touches the state once it is gone.
  WanderDetectionLogic(AppDeviceMonitorState& state, QObject* owner) : state_(state), owner_(owner) {}

  core::Rx<bool> wanderDetectionLoading{false};

  // True when the camera took the new value.
  QCoro::Task<bool> clickWanderDetection(bool on);

 private:
  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
