/*
 * Reads and writes the event push switch and the local reminder interval of the selected device.
 * Push takes one of two ways: a camera or NVR host goes through its account record, a selected NVR
 * channel through relay commands to the host. Writes show the new value first and put the old one
 * back when the answer is a failure or does not come in time. For channels and intervals a target
 * key is stored before the wait and compared after it, so a late answer cannot overwrite a newer
 * target's state. The loading flags also keep a second write from starting while one is pending.
 */
#include "pages/app_device_setting/event_notification_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "core/timed_wait.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/device_setting_selection.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "services/notifications/desktop_notification_service.h"
#include "translations/tr.h"

namespace pages {

using namespace app_device_setting;

namespace {

// The model the NVR relay commands go to: the host's own.
model::ModelPtr hostModelForRelay(const model::DeviceDesktop& desktop) {
  // The channel number travels as a separate argument, so the command is addressed to the host and
  // not to the channel's model.
  return desktop.ownDeviceModel();
}

}  // namespace

// For a selected channel the value read from the NVR wins. While that is nullopt, the push flag of
// the target's model is used instead; an unset flag counts as off, and so does a missing target.
bool EventNotificationLogic::eventNotificationPushEnabled() const {
  const auto desktop = state_.deviceModel.value();
  const auto target = eventNotificationTargetDevice(desktop.get());
  if (!target) return false;
  if (_isSelectedNvrChannel(desktop.get()) && state_.nvrChannelPushEnabled.value())
    return *state_.nvrChannelPushEnabled.value();
  return target->push.value() == true;
}

// Channel and device writes have separate flags, so a pending camera write does not lock the
// switch of a channel selected meanwhile.
bool EventNotificationLogic::eventNotificationPushLoading() const {
  const auto desktop = state_.deviceModel.value();
  return _isSelectedNvrChannel(desktop.get()) ? state_.nvrChannelPushLoading.value() : state_.devicePushLoading.value();
}

// Picks the channel or the account path by the selection at the moment of the call.
QCoro::Task<void> EventNotificationLogic::setEventNotificationPushEnabled(bool enabled) {
  const auto desktop = state_.deviceModel.value();
  if (!desktop) co_return;
  if (_isSelectedNvrChannel(desktop.get())) {
    co_await _setNvrChannelPushEnabled(enabled);
  } else {
    co_await _setDevicePushEnabled(enabled);
  }
}

// Loads a selected channel's push value from the NVR. It makes sure the host's capability flag is
// known, then reads the channel, each step with an 8 s limit. Without a selected channel it clears
// the channel values and ends, which also makes the answer of an earlier read stale, since the
// stored key no longer matches.
QCoro::Task<void> EventNotificationLogic::refreshEventNotificationPushState() {
  auto self = core::guard(this);
  const auto desktop = state_.deviceModel.value();
  const auto channelModel = _selectedNvrChannelModel(desktop.get());
  const int64_t channel = desktop ? desktop->deviceManageSelectedNvrChannel.value() : -1;
  const auto key = _nvrChannelPushKey(desktop.get(), channel);
  if (!_isSelectedNvrChannel(desktop.get()) || !channelModel || !key) {
    state_.nvrChannelPushLoading.set(false);
    state_.nvrChannelPushEnabled.set(std::nullopt);
    state_.nvrChannelPushTargetKey.set({});
    co_return;
  }
  state_.nvrChannelPushTargetKey.set(*key);
  state_.nvrChannelPushLoading.set(true);
  const auto host = desktop->ownDeviceModel();
  // True while no other target has replaced the key. It is evaluated again after the waits and not
  // remembered.
  const auto same = [this, key] { return state_.nvrChannelPushTargetKey.value() == *key; };
  bool answered = true;
  // The capability is asked for just when the flag is not set yet. A timeout leaves answered false
  // and skips the channel read.
  if (!host->isNvrSupportChnPush.value()) {
    if (auto* provider = settingProvider()) {
      const auto read = co_await core::awaitAtMost(provider->getDevInfoByNvr(host), kReadLimit, "NVR capabilities");
      CORE_GUARD_OR_RETURN(self);
      answered = read.has_value();
    }
  }
  if (same() && answered) {
    // The flag is tested a second time because the read above may have changed it. If it is still
    // not set, the channel value stays nullopt and the getter falls back to the model's flag.
    if (!host->isNvrSupportChnPush.value()) {
      state_.nvrChannelPushEnabled.set(std::nullopt);
    } else if (auto* devices = deviceProvider()) {
      const auto value =
          co_await core::awaitAtMost(devices->nvrRelayChnGetpush(channel, hostModelForRelay(*desktop)), kReadLimit,
                                     "NVR channel push read");
      CORE_GUARD_OR_RETURN(self);
      if (!value) {
        answered = false;
      } else if (same()) {
        state_.nvrChannelPushEnabled.set(*value);
        // The channel's model gets the value as well, so the fallback and listeners of its push
        // flag agree with the state.
        channelModel->push.set(*value);
      }
    }
  }
  // A newer target now owns the loading flag, so it is left untouched here.
  if (!same()) co_return;
  // After a timeout the last known flag of the channel's model stands in for the answer.
  if (!answered) state_.nvrChannelPushEnabled.set(channelModel->push.value() == true);
  state_.nvrChannelPushLoading.set(false);
  // Started without waiting for it; the interval has its own key and loading flag.
  core::launch(refreshLocalNotificationIntervalState(), "notification interval");
}

// Changes the push flag in the account record. The target is held for the whole wait, so an undo
// reaches the same device even if the selection has moved on.
QCoro::Task<void> EventNotificationLogic::_setDevicePushEnabled(bool enabled) {
  auto self = core::guard(this);
  const auto desktop = state_.deviceModel.value();
  const auto target = eventNotificationTargetDevice(desktop.get());
  auto* provider = settingProvider();
  if (state_.devicePushLoading.value() || !target || !provider) co_return;
  // An unset flag is remembered as false, so a failed write leaves it false and not unset.
  const std::optional<bool> previous = target->push.value() == true;
  state_.devicePushLoading.set(true);
  // Set before the call, so the model handed to the provider already carries the new value and the
  // page shows it at once.
  target->push.set(enabled);
  const auto stored = co_await core::awaitAtMost(provider->updateDeviceInfo(target, "push"), kWriteLimit, "push write");
  CORE_GUARD_OR_RETURN(self);
  // An answer that does not come within 10 s is empty and counts as a failure.
  if (stored == true) {
    settingToast("设置成功");
  } else {
    target->push.set(previous);
    settingToast("设置失败");
  }
  state_.devicePushLoading.set(false);
}

// Changes a channel's push flag through the host. Nothing happens while a read or write is pending
// or while the host does not report support for channel push.
QCoro::Task<void> EventNotificationLogic::_setNvrChannelPushEnabled(bool enabled) {
  auto self = core::guard(this);
  const auto desktop = state_.deviceModel.value();
  const auto channelModel = _selectedNvrChannelModel(desktop.get());
  const int64_t channel = desktop ? desktop->deviceManageSelectedNvrChannel.value() : -1;
  const auto key = _nvrChannelPushKey(desktop.get(), channel);
  auto* devices = deviceProvider();
  if (state_.nvrChannelPushLoading.value() || !channelModel || !key || !devices ||
      !desktop->ownDevice().isNvrSupportChnPush.value())
    co_return;
  // Has to be read before the state is overwritten below, since the getter would then return the
  // new value.
  const bool previous = eventNotificationPushEnabled();
  state_.nvrChannelPushTargetKey.set(*key);
  state_.nvrChannelPushLoading.set(true);
  state_.nvrChannelPushEnabled.set(enabled);
  channelModel->push.set(enabled);
  const auto stored = co_await core::awaitAtMost(
      devices->nvrRelayChnSetpush(channel, enabled ? 1 : 0, hostModelForRelay(*desktop)), kWriteLimit,
      "NVR channel push write");
  CORE_GUARD_OR_RETURN(self);
  // With another target selected, its refresh has taken over the flags; neither a toast nor an
  // undo follows for this one.
  if (state_.nvrChannelPushTargetKey.value() != *key) co_return;
  if (stored == true) {
    settingToast("设置成功");
  } else {
    state_.nvrChannelPushEnabled.set(previous);
    channelModel->push.set(previous);
    settingToast("设置失败");
  }
  state_.nvrChannelPushLoading.set(false);
}

// Loads the reminder interval kept for the selected device. Without a key or a service it shows 0,
// which reads as no interval, and clears the key so that an earlier read still waiting is ignored.
QCoro::Task<void> EventNotificationLogic::refreshLocalNotificationIntervalState() {
  auto self = core::guard(this);
  const auto key = localNotificationDeviceKey(state_.deviceModel.value().get());
  auto* service = notifications_ ? notifications_() : nullptr;
  if (!key || !service) {
    state_.localNotificationIntervalLoading.set(false);
    state_.localNotificationIntervalSeconds.set(0);
    state_.localNotificationIntervalTargetKey.set({});
    co_return;
  }
  state_.localNotificationIntervalTargetKey.set(*key);
  state_.localNotificationIntervalLoading.set(true);
  const int64_t seconds = co_await service->getDeviceNotificationIntervalSeconds(*key);
  CORE_GUARD_OR_RETURN(self);
  if (state_.localNotificationIntervalTargetKey.value() != *key) co_return;
  state_.localNotificationIntervalSeconds.set(static_cast<int>(seconds));
  state_.localNotificationIntervalLoading.set(false);
}

// Stores a new interval for the selected device. A call during a pending read or write is dropped,
// so the remembered previous value is a settled one.
QCoro::Task<void> EventNotificationLogic::setLocalNotificationIntervalSeconds(int seconds) {
  auto self = core::guard(this);
  const auto key = localNotificationDeviceKey(state_.deviceModel.value().get());
  auto* service = notifications_ ? notifications_() : nullptr;
  if (!key || !service || state_.localNotificationIntervalLoading.value()) co_return;
  const int previous = state_.localNotificationIntervalSeconds.value();
  state_.localNotificationIntervalTargetKey.set(*key);
  state_.localNotificationIntervalLoading.set(true);
  state_.localNotificationIntervalSeconds.set(seconds);
  const bool stored = co_await service->setDeviceNotificationIntervalSeconds(*key, seconds);
  CORE_GUARD_OR_RETURN(self);
  const bool same = state_.localNotificationIntervalTargetKey.value() == *key;
  if (stored) {
    settingToast("设置成功");
  } else {
    // The undo and the loading flag apply just while the same device is shown; the toast appears
    // either way.
    if (same) state_.localNotificationIntervalSeconds.set(previous);
    settingToast("设置失败");
  }
  if (same) state_.localNotificationIntervalLoading.set(false);
}

// Whole minutes from 60 s up, with the remainder cut off: 0 gives the word for none, 30 gives 30
// seconds, 180 gives 3 minutes, and 90 would read as 1 minute.
QString EventNotificationLogic::localNotificationIntervalText(int seconds) {
  if (seconds <= 0) return shell::trKey("无");
  if (seconds < 60) return QString::number(seconds) + shell::trKey("秒");
  return QString::number(seconds / 60) + shell::trKey("分钟");
}

}  // namespace pages
