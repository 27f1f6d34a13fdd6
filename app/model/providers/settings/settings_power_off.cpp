// DeviceSettingProvider: the sleep state and the remote power-off countdown.
#include "core/clock.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model {

namespace settings_power_off {

// With a tick of one second the countdown lasts about five seconds. The online wait below is
// measured from the first recorded reading, not from the countdown's end, so it must stay longer
// than the countdown to have an effect.
constexpr int64_t kCountdownTicks = 5;
constexpr std::chrono::seconds kTick{1};
constexpr int64_t kOnlineAfterPowerOffMs = 10000;

DeviceWakeState wakeStateOf(device::CameraWakeupState state) {
  return static_cast<DeviceWakeState>(static_cast<int>(state));  // the same members in the same order
}

// The default branch turns each wake state not listed into offline.
DeviceOnLineState onLineStateOf(DeviceWakeState state) {
  switch (state) {
    case DeviceWakeState::deepSleep: return DeviceOnLineState::deepSleep;
    case DeviceWakeState::sleep: return DeviceOnLineState::sleep;
    case DeviceWakeState::online: return DeviceOnLineState::online;
    case DeviceWakeState::powerOff: return DeviceOnLineState::poweroff;
    default: return DeviceOnLineState::offline;
  }
}

// Cancels before dropping the handle, and does nothing when no timer is set, so it can be called
// repeatedly.
void stopTimer(DeviceModel& model) {
  if (model.updateTimer) model.updateTimer->cancel();
  model.updateTimer.reset();
}

}  // namespace settings_power_off

using namespace settings_power_off;

// Publishes the wake state, fills in a missing online status, and then follows a remote power-off
// to its end. It returns true on every path, also for local devices and for a model without a
// device, so the result does not tell whether anything was read.
QCoro::Task<bool> DeviceSettingProvider::do_getDevSleepInfo(ModelPtr model) {
  if (model->isLocalDevice.value().value_or(false)) co_return true;
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return true;
  const device::CameraWakeupState wake = co_await ref->session->getDevSleepInfo(model->id);
  const DeviceWakeState state = wakeStateOf(wake);
  model->wakeState.set(state);
  KQLog::file("sleepInfo sever wakeState:" + toString(model->onLineStatus.value()) + ", zy wakeState:" +
              toString(state) + " p2pState:" + std::to_string(static_cast<int>(ref->session->connectState())));
  const auto p2pId = stores::ConfigManager::getInstance().getP2PDeviceid(model->id);
  const DeviceOnLineState online = model->onLineStatus.value();
  // The wake state only fills a gap: a status other than offline or none is left as it is.
  if (p2pId && !p2pId->empty() && !model->isBK.value() &&
      (online == DeviceOnLineState::offline || online == DeviceOnLineState::none))
    model->onLineStatus.set(onLineStateOf(state));
  KQLog::file(std::string("getDevSleepInfo isRemoteClose:") + (ref->session->isRemoteClose ? "true" : "false") +
              " wakeState:" + toString(state) + " remoteCloseCount:" + std::to_string(model->remoteCloseCount.value()));
  // The steps below matter only while the session is marked as remotely closed;
  // updateP2PRemoteCloseFlag ends that.
  if (!ref->session->isRemoteClose) co_return true;
  const int64_t now = core::Clock::instance().nowMsSinceEpoch();
  const auto started = remoteCloseStartedMs_.find(model->id);
  if (state == DeviceWakeState::powerOff) {
    // The recorded time makes this run once per power-off. Later powerOff readings find the entry
    // and neither restart the countdown nor move the start time.
    if (started == remoteCloseStartedMs_.end() && model->remoteCloseCount.value() == 0) {
      remoteCloseStartedMs_[model->id] = now;
      (void)startOrStopRemoteClosingCount(model);
    }
  } else if (state == DeviceWakeState::online && model->remoteCloseCount.value() == 0) {
    // With no recorded start, since equals now, the difference is 0, and this reading merely
    // starts the wait.
    const int64_t since = started == remoteCloseStartedMs_.end() ? now : started->second;
    if (started == remoteCloseStartedMs_.end()) remoteCloseStartedMs_[model->id] = now;
    // With a start at 0 ms, an online reading at 3,000 ms is skipped because the countdown still
    // runs, one at 10,000 ms is not yet enough, and one at 10,001 ms clears the mark. A device
    // that still answers shortly after the command is thus not taken for one that came back.
    if (now - since > kOnlineAfterPowerOffMs) {
      KQLog::file("getDevSleepInfo device real online, remove remoteClose closeInterval:" + std::to_string(now - since));
      // Without the erase, the next power-off would find the old time and start no countdown.
      remoteCloseStartedMs_.erase(model->id);
      updateP2PRemoteCloseFlag(model);
    }
  }
  co_return true;
}

void DeviceSettingProvider::updateP2PRemoteCloseFlag(const ModelPtr& model) {
  if (!model) return;
  auto ref = settings::deviceOf(*model);
  if (!ref) return;
  ref->session->isRemoteClose = false;
  (void)stores::DeviceManager::getInstance().setDeviceRemotePowerClose(model->id);
}

// Starts the countdown afresh on each call and returns false only for a null model.
bool DeviceSettingProvider::startOrStopRemoteClosingCount(const ModelPtr& model) {
  if (!model) return false;
  // An earlier timer must go first, or two timers would both lower the same count.
  stopTimer(*model);
  model->remoteCloseCount.set(kCountdownTicks);
  // A weak handle, so that the timer does not keep the model alive.
  std::weak_ptr<DeviceModel> weak = model;
  // The timer holds its own handle, so it also ends when the model went away first.
  auto own = std::make_shared<core::TimerHandle>();
  *own = core::Clock::instance().repeating(kTick, nullptr, [weak, own] {
    auto held = weak.lock();
    if (!held) {
      own->cancel();
      return;
    }
    const int64_t left = held->remoteCloseCount.value() - 1;
    // The count goes 5, 4, 3, 2, 1 and the fifth tick sets 0. do_getDevSleepInfo waits for that 0
    // before it weighs an online reading.
    if (left < 1) {
      held->remoteCloseCount.set(0);
      stopTimer(*held);
    } else {
      held->remoteCloseCount.set(left);
    }
  });
  model->updateTimer = *own;
  return true;
}

}  // namespace model
