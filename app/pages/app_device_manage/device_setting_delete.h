// The device settings page's delete operation as the device list reaches it: the
// settings controller registers itself under this role with its state's tag while it
// exists; an NVR channel row's "删除" calls it (it removes the selected channel from
// its NVR) and is disabled while nothing is registered.
#pragma once

#include <QCoroTask>

namespace pages {

class AppDeviceSettingDelete {
 public:
  static constexpr const char* kTypeName = "AppDeviceSettingDelete";
  static constexpr const char* kTag = "AppDeviceSettingState";
  virtual ~AppDeviceSettingDelete() = default;
  virtual QCoro::Task<void> deleteClick() = 0;
};

}  // namespace pages
