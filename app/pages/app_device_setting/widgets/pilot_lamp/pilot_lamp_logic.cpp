#include "pages/app_device_setting/widgets/pilot_lamp/pilot_lamp_logic.h"

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages {

using namespace app_device_setting;

QCoro::Task<void> PilotLampLogic::getLedStatus() {
  auto device = state_.device();
  if (!device || device->isSupportledLight.value() != true) co_return;
  if (auto* provider = settingProvider()) (void)co_await provider->getLedStatus(device);
}

QCoro::Task<void> PilotLampLogic::handleOptionTap(bool hide) {
  auto self = core::guard(this);
  auto device = state_.device();
  if (!device) co_return;
  if (isNvrEntry(device.get())) {
    co_await setNvrLed(hide);
    co_return;
  }
  device->ledLight.set(hide);
  const bool stored = co_await setLedLight();
  CORE_GUARD_OR_RETURN(self);
  settingToast(stored ? "设置成功" : "设置失败");
}

QCoro::Task<bool> PilotLampLogic::setLedLight() {
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return false;
  co_return co_await provider->setDeviceLedlight(device);
}

QCoro::Task<void> PilotLampLogic::setNvrLed(bool hide) {
  auto self = core::guard(this);
  auto device = state_.device();
  auto* provider = deviceProvider();
  bool stored = false;
  if (device && provider) stored = co_await provider->nvrRelaySetLed(hide ? 1 : 0, device);
  CORE_GUARD_OR_RETURN(self);
  if (!stored) {
    settingToast("设置失败");
    co_return;
  }
  settingToast("设置成功");
  device->ledLight.set(hide);
}

}  // namespace pages
