// One filter chip of the device lists and the three chips every list starts with.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class DeviceDesktop;
}

namespace widgets {

struct DeviceFilter {
  std::string id;
  std::string label;  // a translation key
  // Keeps an entry when true; looks at the entry's own device model.
  std::function<bool(const model::DeviceDesktop&)> filterFunction;
  std::string icon;   // the icon's name: "all", "wifi" or "wifi_off"
};

// "all", "online" and "offline", in this order.
std::vector<DeviceFilter> defaultDeviceFilters();

}  // namespace widgets
