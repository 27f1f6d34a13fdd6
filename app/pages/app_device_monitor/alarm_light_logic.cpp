/*
 * Sends the alarm switches of the selected device to the camera and keeps the model in step with
 * its answer. The three busy switches share one path: refuse while busy, write the wanted value
 * into the model, send, undo on refusal, wait, release the row. The device is held by shared
 * pointer through the waits, while the owner is checked after each one because the busy flags live
 * in this object.
 */
#include "pages/app_device_monitor/alarm_light_logic.h"

#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_prompts.h"

namespace pages {
namespace alarm_light {
namespace {

using namespace std::chrono_literals;
constexpr auto kSettle = 500ms;

}  // namespace
}  // namespace alarm_light

using namespace alarm_light;

AlarmLightLogic::AlarmLightLogic(AppDeviceMonitorState& state, QObject* owner)
    : state_(state), owner_(owner), question_([](QString title, QString message) {
        // The dialog is the default question; setQuestion replaces it.
        return widgets::showLowPowerCloudDialog(nullptr, std::move(title), std::move(message));
      }) {}

QCoro::Task<bool> AlarmLightLogic::controlAlarmVideo(bool on) {
  // A local copy, so it can still be tested once this object has gone with its owner.
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  // Leaving here changes nothing; the busy flag also stops a second click from sending while the
  // first is outstanding.
  if (!device || !settings || videoEnableLoading.value()) co_return false;
  videoEnableLoading.set(true);
  // The sending call is given only the device, so the wanted value must be in the model first.
  device->alarmVideoType.set(on);
  bool accepted = false;
  // Starts as true so that switching on, which asks nothing, goes straight to sending. A dialog
  // left without an answer (nullopt) counts as a refusal, like false.
  std::optional<bool> goOn = true;
  if (!on && question_)
    goOn = co_await question_(shell::trKey("云视频录像"),
                              shell::trKey("关闭之后，云端将不会保存您的视频，当前云存储服务时间不会延长"));
  if (!alive) co_return false;
  if (goOn == true) {
    // The writer reads the PIR alarm settings first when they were never read, and sends
    // nothing when that read fails; a refusal turns the flag back.
    accepted = co_await settings->ControlAlarmVideoType(device);
    if (!alive) co_return false;
  } else {
    device->alarmVideoType.set(true);  // "取消": still on, nothing sent
  }
  co_await core::sleepFor(kSettle);
  // The camera's answer is already known here, so it is returned even though the busy flag can no
  // longer be touched.
  if (!alive) co_return accepted;
  videoEnableLoading.set(false);
  co_return accepted;
}

QCoro::Task<bool> AlarmLightLogic::controlWhiteLightEnable(bool on) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !settings || whiteEnableLoading.value()) co_return false;
  whiteEnableLoading.set(true);
  const int64_t mode = on ? kWhiteOn : kWhiteOff;
  // On writes 2 and off writes 0; a refusal of on therefore puts 0 back below.
  device->whiteLightMode.set(mode);
  const bool accepted = co_await settings->controlLightMode(device);
  if (!alive) co_return false;
  if (accepted) {
    // Not awaited: keeping the mode for the device does not delay the row or change the result.
    if (auto* devices = core::tryFind<model::IDeviceProvider>())
      core::launch(devices->setDeviceAlarmWhiteLightMode(device->id, mode), "white-light mode");
  } else {
    device->whiteLightMode.set(on ? kWhiteOff : kWhiteOn);
  }
  co_await core::sleepFor(kSettle);
  if (!alive) co_return accepted;
  whiteEnableLoading.set(false);
  co_return accepted;
}

QCoro::Task<bool> AlarmLightLogic::clickRedBlueCell(bool on) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !settings || redBlueLoading.value()) co_return false;
  redBlueLoading.set(true);
  device->redBlueMode.set(on);
  const bool accepted = co_await settings->controlRedBlueLightMode(device);
  if (!alive) co_return false;
  co_await core::sleepFor(kSettle);
  if (!alive) co_return accepted;
  // Unlike the white light, the switch turns back only after the pause, together with the end of
  // the busy state.
  if (!accepted) device->redBlueMode.set(!on);
  redBlueLoading.set(false);
  co_return accepted;
}

// Nothing of this object is used after the wait, so no owner check is needed.
QCoro::Task<bool> AlarmLightLogic::controlSirenMode(bool on) {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !settings) co_return false;
  device->alarmSirenMode.set(on);
  co_return co_await settings->controlSirenMode(device);
}

}  // namespace pages
