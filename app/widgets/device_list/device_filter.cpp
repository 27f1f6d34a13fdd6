#include "widgets/device_list/device_filter.h"

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"

namespace widgets {
namespace device_filter {

bool isOnline(const model::DeviceDesktop& entry) {
  const auto& device = entry.ownDevice();
  return device.connectState.value() == model::DeviceConnectState::connected ||
         device.onLineStatus.value() == model::DeviceOnLineState::online;
}

}  // namespace device_filter

std::vector<DeviceFilter> defaultDeviceFilters() {
  return {
      {"all", "全部", [](const model::DeviceDesktop&) { return true; }, "all"},
      {"online", "在线", device_filter::isOnline, "wifi"},
      {"offline", "离线", [](const model::DeviceDesktop& e) { return !device_filter::isOnline(e); }, "wifi_off"},
  };
}

}  // namespace widgets
