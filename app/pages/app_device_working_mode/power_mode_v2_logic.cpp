#include "pages/app_device_working_mode/power_mode_v2_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace pages {

QCoro::Task<bool> PowerModeV2Logic::switchTo(int64_t mode) {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return false;
  const std::optional<int64_t> previous = device->currWorkModeV2.value();
  if (mode == kAov && previous == kAov) co_return true;
  device->currWorkModeV2.set(mode);
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  bool accepted = false;
  if (provider) accepted = co_await provider->controlWorkMode(device);
  if (!accepted && device->currWorkModeV2.value() == mode) device->currWorkModeV2.set(previous);
  co_return accepted;
}

}  // namespace pages
