// Filtering, sorting and scrolling the device list.
#include <QString>

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"

namespace widgets {

model::DesktopPlayMode AppDeviceLogic::_activeDeviceListPlayMode() const { return model::activePlayMode().value(); }

const std::vector<AppDeviceLogic::DesktopPtr>& AppDeviceLogic::getFilteredDevices() const {
  return state().filteredDevices.value();
}

std::vector<AppDeviceLogic::DesktopPtr> AppDeviceLogic::updateFilteredDevices() {
  auto& s = state();
  if (s.devices.empty() || s.desktopDevices.empty()) {
    s.filteredDevices.assign({});
    s.selectedDeviceIndex.set(-1);
    return {};
  }
  std::vector<DesktopPtr> result = s.desktopDevices.value();
  s.filteredDevices.assign(result);
  return result;
}

}  // namespace widgets
