/*
 * Decides what the cloud recording switch shows and carries out a turn of it. switchChanged
 * refuses or asks first, then hands over to setCloudSwitch, which sends the change and stores the
 * new value only on success. Both take the selected device before waiting and compare it
 * afterwards, since the selection may change meanwhile. After a refusal, cloudSwitchLong is
 * refreshed rather than set, so the view redraws from the old value.
 */
#include "pages/app_device_monitor/cloud_switch_logic.h"

#include <chrono>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_prompts.h"

namespace pages {
namespace cloud_switch {
namespace {

using namespace std::chrono_literals;
constexpr auto kNoServiceShown = 4s;

// A motion camera whose cloud record says the service is not open.
bool motionWithoutService(const model::DeviceModel& device) {
  // A missing cloud record does not count as a closed service; only a present record with isOpen
  // false does.
  const auto& info = device.cloudInfo.value();
  return device.alarmType.value() == 1 && info && info->isOpen == false;
}

}  // namespace
}  // namespace cloud_switch

using namespace cloud_switch;

CloudSwitchLogic::CloudSwitchLogic(AppDeviceMonitorState& state, QObject* owner)
    : state_(state),
      owner_(owner),
      offQuestion_([] { return widgets::showOffCloudMessageDialog(nullptr); }),
      simQuestion_([] { return widgets::showOpenCloudSIMCardMessageDialog(nullptr); }) {}

std::optional<bool> CloudSwitchLogic::shownValue(const AppDeviceMonitorState& state, const model::DeviceModel& device) {
  // This takes precedence over the stored state, so even a stored true is shown as off.
  if (motionWithoutService(device)) return false;
  return state.cloudSwitchLong.value();
}

QCoro::Task<bool> CloudSwitchLogic::switchChanged(bool on) {
  // Copied into the coroutine's frame, so that after a wait it can be tested without reaching
  // through `this`.
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || isLoading.value()) co_return false;
  if (motionWithoutService(*device)) {
    (void)core::Snack::show(shell::trKey("您当前设备未开通云存储服务"), shell::trKey("开启失败"), kNoServiceShown);
    state_.cloudSwitchLong.refresh();  // the switch shows off again
    co_return false;
  }
  const Question& question = on ? simQuestion_ : offQuestion_;
  // Switching off asks on every camera, switching on only with SIM support. An empty question
  // function is skipped and the change goes ahead.
  if ((!on || device->isSupportSIMCard.value() == true) && question) {
    const std::optional<bool> answer = co_await question();
    if (!alive) co_return false;
    // A dialog closed without an answer gives no value and counts as a no, as does a camera
    // selected meanwhile.
    if (answer != true || state_.device() != device) {
      state_.cloudSwitchLong.refresh();
      co_return false;
    }
  }
  co_return co_await setCloudSwitch(on);
}

QCoro::Task<bool> CloudSwitchLogic::setCloudSwitch(bool on) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return false;
  isLoading.set(true);
  bool done = false;
  if (device->isSupportLowPower.value() == true) {
    if (auto* settings = core::tryFind<model::IDeviceSettingProvider>()) {
      // Set before the call because ControlAlarmVideoType receives just the device, with no
      // separate value.
      device->alarmVideoType.set(on);
      done = co_await settings->ControlAlarmVideoType(device);
    }
  } else if (auto* devices = core::tryFind<model::IDeviceProvider>()) {
    done = co_await devices->controlDeviceCloudSwitch(device->id, on ? "1" : "0");
  }
  if (!alive) co_return false;
  // Cleared before the device comparison, so the busy state also ends when another camera has been
  // selected.
  isLoading.set(false);
  // The answer belongs to the camera it was for: another selection keeps its own state.
  if (state_.device() != device) co_return done;
  // A provider that is not registered ends here too, since `done` was never set.
  if (!done) {
    state_.cloudSwitchLong.refresh();
    co_return false;
  }
  state_.cloudSwitchLong.set(on);
  // Launched without waiting: its outcome does not alter the result of the switch.
  if (auto* settings = core::tryFind<model::IDeviceSettingProvider>())
    core::launch(settings->updateDeviceCloud(device->id), "cloud push user");
  co_return true;
}

}  // namespace pages
