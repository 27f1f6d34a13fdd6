#include "model/providers/device/bloc_local_devices.h"

#include "model/view_model/device_info.h"

namespace model {

QCoro::Task<std::shared_ptr<DeviceInfo>> BlocLocalDevices::_addLocalDevice(TextMap record) {
  (void)record;
  co_return std::shared_ptr<DeviceInfo>();
}

QCoro::Task<bool> BlocLocalDevices::_uploadLocalDevice(std::shared_ptr<DeviceInfo> entry) {
  (void)entry;
  co_return false;
}

QCoro::Task<void> BlocLocalDevices::_removeLocalDevice(std::string deviceId) {
  (void)deviceId;
  co_return;
}

}  // namespace model
