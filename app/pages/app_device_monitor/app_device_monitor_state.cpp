#include "pages/app_device_monitor/app_device_monitor_state.h"

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {

AppDeviceMonitorState::AppDeviceMonitorState() : AppDeviceMonitorState(widgets::registeredManageState()) {}

AppDeviceMonitorState::AppDeviceMonitorState(widgets::AppDeviceManageState& manage)
    : deviceModel(manage.deviceModel), manage_(manage) {}

std::shared_ptr<model::DeviceModel> AppDeviceMonitorState::device() const {
  const auto& desktop = deviceModel.value();
  return desktop ? desktop->device() : nullptr;
}

}  // namespace pages
