// The cloud video recording switch of the detection and alarm tab. Battery cameras keep
// it as their PIR alarm's video flag; the others in the cloud, per device. Switching off
// asks first, switching on asks about mobile data on cameras with a SIM card, and a
// motion camera without an open cloud service cannot switch it on. A change the camera
// or the cloud refuses leaves the switch where it was.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace model {
class DeviceModel;
}

namespace pages {

class CloudSwitchLogic {
 public:
  static constexpr const char* kTypeName = "CloudSwitchLogic";

  // `owner` holds the state; nothing touches the state once it is gone.
  CloudSwitchLogic(AppDeviceMonitorState& state, QObject* owner);

  core::Rx<bool> isLoading{false};

  // The questions before switching off and before switching on with a SIM card (tests put
  // their own); true to go on.
  using Question = std::function<QCoro::Task<std::optional<bool>>()>;
  void setQuestions(Question off, Question simCard) {
    offQuestion_ = std::move(off);
    simQuestion_ = std::move(simCard);
  }

  // What the switch shows: the cloud's state, off for a motion camera without an open
  // service; none while unknown.
  static std::optional<bool> shownValue(const AppDeviceMonitorState& state, const model::DeviceModel& device);
  // The switch turned to `on`: the refusal message, the questions, then the change.
  QCoro::Task<bool> switchChanged(bool on);
  // The change itself; true when the camera or the cloud took it.
  QCoro::Task<bool> setCloudSwitch(bool on);

 private:
  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
  Question offQuestion_;
  Question simQuestion_;
};

}  // namespace pages
