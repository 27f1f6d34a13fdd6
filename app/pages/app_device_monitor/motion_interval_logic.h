// The detection interval slider of the newer battery cameras: four stops from 30 s to
// 5 min. A stop goes to the camera as its sleep check interval with the switch on; a
// refusal puts the slider back on the previous stop and says "设置失败".
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <cstdint>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace pages {

class MotionIntervalLogic {
 public:
  static constexpr const char* kTypeName = "MotionIntervalLogic";

  // `owner` holds the state; nothing touches the state once it is gone.
  MotionIntervalLogic(AppDeviceMonitorState& state, QObject* owner) : state_(state), owner_(owner) {}

  core::Rx<int> motionIntervalLevel{2};  // 1..4

  // The stop of the selected camera's interval (cameras with the sleep check interval).
  void updateMotionInterval();
  // True when the camera took the stop; the current stop sends nothing.
  QCoro::Task<bool> changeMotionInterval(int stop);

  static int64_t secondsOf(int stop);
  static int stopOf(int64_t seconds);

 private:
  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
