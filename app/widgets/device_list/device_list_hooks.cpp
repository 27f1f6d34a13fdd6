#include "widgets/device_list/device_list_hooks.h"

namespace widgets {

DeviceListHooks& DeviceListHooks::instance() {
  static DeviceListHooks hooks;
  return hooks;
}

}  // namespace widgets
