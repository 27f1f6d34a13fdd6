/*
 * Maps the position of a device type to the type the add flows work with; position 1 has no case
 * of its own and reaches qrt3 through the default.
 */
#include "model/interface/i_support_device_provider.h"

namespace model {

DeviceTypeModel TolCamSupportDeviceProvider::getCurrentDeviceTypeModel(DeviceType type) const {
  switch (position(type)) {
    case 0: return DeviceTypeModel(DeviceType::qrt8);
    case 2: return DeviceTypeModel(DeviceType::doorbell);
    case 3: return DeviceTypeModel(DeviceType::net);
    case 4: return DeviceTypeModel(DeviceType::ap);
    case 7: return DeviceTypeModel(DeviceType::smoke);
    default: return DeviceTypeModel(DeviceType::qrt3);
  }
}

}  // namespace model
