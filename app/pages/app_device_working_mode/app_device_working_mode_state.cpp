#include "pages/app_device_working_mode/app_device_working_mode_state.h"

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {

AppDeviceWorkingModeState::AppDeviceWorkingModeState() : AppDeviceWorkingModeState(widgets::registeredManageState()) {}

AppDeviceWorkingModeState::AppDeviceWorkingModeState(widgets::AppDeviceManageState& manage)
    : deviceModel(manage.deviceModel), manage_(manage) {}

std::shared_ptr<model::DeviceModel> AppDeviceWorkingModeState::device() const {
  const auto& desktop = deviceModel.value();
  return desktop ? desktop->device() : nullptr;
}

}  // namespace pages
