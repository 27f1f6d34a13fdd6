// Icons of device kinds in the app's "device_icons" font (package "app_devices",
// shipped as the resource kDeviceIconFontPath): the catalogue's icon numbers are the
// glyphs' code points.
#pragma once

#include <cstdint>
#include <string_view>

namespace device {

struct DeviceIconData {
  uint32_t codePoint = 0;
  std::string_view fontFamily = "device_icons";
  std::string_view fontPackage = "app_devices";
  bool operator==(const DeviceIconData&) const = default;
};

inline constexpr const char* kDeviceIconFontPath = ":/packages/app_devices/fonts/device_icons.ttf";

class DeviceIcons {
 public:
  static constexpr uint32_t kCamera = 0xE800;
  static constexpr uint32_t kBatteryCamera = 0xE801;

  // 0xE800 and 0xE801 for those numbers; 0xE801 for any other number.
  static DeviceIconData getIconData(int64_t icon);
};

}  // namespace device
