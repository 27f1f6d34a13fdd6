#include "device/camera_device/device_layer.h"

#include <QCoroTask>

namespace device {

QCoro::Task<void> DeviceLayer::tearDown() { co_return; }

}  // namespace device
