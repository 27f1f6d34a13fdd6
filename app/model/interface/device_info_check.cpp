#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"

namespace model {

bool holdsDeviceInfo(const DeviceModel* model) { return model != nullptr && model->data != nullptr; }

bool nameRecordSendsToDevice(const DeviceModel& model) {
  return model.connectState.value() == DeviceConnectState::connected && !model.isSharedDevice.value().value_or(false);
}

}  // namespace model
