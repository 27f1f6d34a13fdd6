#include "pages/app_device_setting/widgets/other_setting/other_setting_logic.h"

#include "logging/kq_log.h"
#include "core/clock.h"
#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages {

using namespace app_device_setting;

void OtherSettingLogic::onReady() { get24hourMode(); }

void OtherSettingLogic::get24hourMode() {
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider || !device->isSupport12Mode.value()) return;
  core::launch(provider->get12HourMode(device), "12-hour mode read");
}

QCoro::Task<void> OtherSettingLogic::onClickTimeMode(bool twelveHours) {
  auto self = core::guard(this);
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return;
  KQLog::debug(std::string("==>>开始设置12小时制:") + (twelveHours ? "true" : "false"));
  timeModeLoading.set(true);
  const bool stored = co_await provider->set12HourMode(device, twelveHours ? 1 : 0);
  CORE_GUARD_OR_RETURN(self);
  timeModeLoading.set(false);
  if (stored) {
    settingSnack("设置成功");
    co_return;
  }
  // The box took the tapped look; show the mode the camera still holds.
  device->osd12hourMode.refresh();
  settingSnack("设置失败");
}

QCoro::Task<void> OtherSettingLogic::setTime(bool show) {
  auto self = core::guard(this);
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return;
  setTimeLoading.set(true);
  device->timeOSD.set(show);
  (void)co_await provider->setTime(device);
  CORE_GUARD_OR_RETURN(self);
  setTimeLoading.set(false);
}

QCoro::Task<void> OtherSettingLogic::setBootSound(bool on) {
  auto self = core::guard(this);
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return;
  bootSoundLoading.set(true);
  const int64_t control = on ? 0 : 1;
  const std::optional<int64_t> former = device->disable_audio.value();
  const bool stored = co_await provider->setDevBootSound(device, control);
  CORE_GUARD_OR_RETURN(self);
  co_await core::sleepFor(kBootSoundPause);
  CORE_GUARD_OR_RETURN(self);
  if (stored) {
    device->disable_audio.set(control);
  } else {
    device->disable_audio.set(former);
    device->disable_audio.refresh();
    settingSnack("设置失败");
  }
  bootSoundLoading.set(false);
}

namespace {

QCoro::Task<void> sendPicture(QPointer<OtherSettingLogic> self, model::ModelPtr device,
                              core::Rx<std::optional<double>> model::DeviceModel::*field,
                              QCoro::Task<bool> (model::IDeviceSettingProvider::*send)(model::ModelPtr),
                              std::optional<double> former) {
  auto* provider = settingProvider();
  if (!device || !provider) co_return;
  const bool stored = co_await (provider->*send)(device);
  CORE_GUARD_OR_RETURN(self);
  if (stored) co_return;
  ((*device).*field).set(former);
  settingSnack("设置失败");
}

}  // namespace

QCoro::Task<void> OtherSettingLogic::setBright(std::optional<double> former) {
  co_await sendPicture(core::guard(this), state_.device(), &model::DeviceModel::bright,
                       &model::IDeviceSettingProvider::setBright, former);
}

QCoro::Task<void> OtherSettingLogic::setContrast(std::optional<double> former) {
  co_await sendPicture(core::guard(this), state_.device(), &model::DeviceModel::contrast,
                       &model::IDeviceSettingProvider::setContrast, former);
}

}  // namespace pages
