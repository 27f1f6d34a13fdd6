#include "device/support_device/device_icons.h"

namespace device {

DeviceIconData DeviceIcons::getIconData(int64_t icon) {
  return DeviceIconData{icon == kCamera ? kCamera : kBatteryCamera};
}

}  // namespace device
