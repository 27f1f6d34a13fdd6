// Device status into the model: the status listener, camera and NVR channel replies,
// and the follow-ups a reply starts.
#include "model/providers/device/device_provider.h"

#include "device/camera_device/camera_device.h"
#include "model/view_model/device_model.h"

namespace model {

void DeviceProvider::_statusListener(device::P2PBasisDevice&, std::shared_ptr<const device::StatusResult>,
                                     const device::DeviceModel*) {}

device::StatusListener DeviceProvider::statusListener() {
  return device::StatusListener::bind(this, &DeviceProvider::_statusListener);
}

QCoro::Task<bool> DeviceProvider::dealChnResult(std::shared_ptr<StatusResult>, ModelPtr) { co_return false; }

QCoro::Task<bool> DeviceProvider::dealNvrChnResult(int64_t, ModelPtr) { co_return false; }

QCoro::Task<bool> DeviceProvider::getNvrDeviceStatus(ModelPtr) { co_return false; }

QCoro::Task<bool> DeviceProvider::getNvrStatusSaveToModel(ModelPtr, int) { co_return false; }

}  // namespace model
