// The switches of what an alarm sets off, on the detection and alarm tab: the white alarm
// light, the red-blue warning light and a PIR camera's alarm video. A change shows at once
// with the row busy, goes to the camera, and a refusal turns the switch back; the row
// stays busy 500 ms after the answer. The white light's mode is kept per device only once
// the camera took it; switching the alarm video off asks first. The siren has no busy
// state: each change of its dialog goes out when made.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace pages {

class AlarmLightLogic {
 public:
  static constexpr const char* kTypeName = "AlarmLightLogic";
  static constexpr int64_t kWhiteOn = 2;
  static constexpr int64_t kWhiteOff = 0;

  // `owner` holds the state; nothing touches the state once it is gone.
  AlarmLightLogic(AppDeviceMonitorState& state, QObject* owner);

  core::Rx<bool> whiteEnableLoading{false};
  core::Rx<bool> redBlueLoading{false};
  core::Rx<bool> videoEnableLoading{false};

  // The question before the alarm video goes off (tests put their own); true to go on.
  using Question = std::function<QCoro::Task<std::optional<bool>>(QString title, QString message)>;
  void setQuestion(Question question) { question_ = std::move(question); }

  // True when the camera took the change.
  QCoro::Task<bool> controlWhiteLightEnable(bool on);
  QCoro::Task<bool> clickRedBlueCell(bool on);
  QCoro::Task<bool> controlAlarmVideo(bool on);
  // The siren dialog's switch: shown at once and sent; the model then holds the state the
  // camera confirmed last.
  QCoro::Task<bool> controlSirenMode(bool on);

 private:
  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
  Question question_;
};

}  // namespace pages
