#include "pages/app_device_health/app_device_health_state.h"

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "shell/brand/app_global.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {

AppDeviceHealthState::AppDeviceHealthState() : AppDeviceHealthState(widgets::registeredManageState()) {}

AppDeviceHealthState::AppDeviceHealthState(widgets::AppDeviceManageState& manage)
    : deviceModel(manage.deviceModel),
      appName(shell::trKey(shell::AppGlobal::packageInfo().appName)),
      manage_(manage) {}

std::shared_ptr<model::DeviceModel> AppDeviceHealthState::device() const {
  const auto& desktop = deviceModel.value();
  return desktop ? desktop->device() : nullptr;
}

}  // namespace pages
