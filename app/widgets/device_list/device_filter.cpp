#include "translations/tr.h"
#include "widgets/device_list/device_filter.h"

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/views/device_status_rules.h"

namespace widgets {
namespace device_filter {

bool isOnline(const model::DeviceDesktop& entry) { return isReachable(entry.ownDevice()); }

}  // namespace device_filter

std::vector<DeviceFilter> defaultDeviceFilters() {
  return {
      {"all", shell::trNoop("全部"), [](const model::DeviceDesktop&) { return true; }, "all"},
      {"online", shell::trNoop("在线"), device_filter::isOnline, "wifi"},
      {"offline", shell::trNoop("离线"), [](const model::DeviceDesktop& e) { return !device_filter::isOnline(e); },
       "wifi_off"},
  };
}

}  // namespace widgets
