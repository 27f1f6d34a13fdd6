#include "pages/app_device_setting/widgets/light_interference/light_interference_logic.h"

#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages {

using namespace app_device_setting;

QCoro::Task<void> LightInterferenceLogic::clickCell(bool sixtyHz) {
  auto device = state_.device();
  if (!device) co_return;
  device->hzmode.set(sixtyHz);
  if (auto* provider = settingProvider()) (void)co_await provider->hzMode(device);
}

}  // namespace pages
