#include "device/support_device/support_device.h"

#include <algorithm>

namespace device {

SupportDevice::SupportDevice(SupportDeviceFields fields, std::optional<SupportModeType> mode)
    : SupportBase(std::move(fields.name)),
      _typeKey(fields.typeKey),
      _deviceType(std::move(fields.deviceType)),
      _deviceModel(std::move(fields.deviceModel)),
      _image(fields.image ? std::optional<std::string>(kImageFolder + *fields.image) : std::nullopt),
      _iconData(fields.iconData),
      _supportModes(std::move(fields.supportModes)),
      _desc(std::move(fields.desc)) {
  if (!_supportModes && mode) _supportModes = SupportModes{mode};
}

bool SupportDevice::supports(SupportModeType mode) const {
  return _supportModes && std::find(_supportModes->begin(), _supportModes->end(), mode) != _supportModes->end();
}

SupportDevice SupportDevice::copy(std::optional<SupportModeType> mode) const {
  SupportDevice out = *this;
  if (!out._supportModes && mode) out._supportModes = SupportModes{mode};
  out._desc.clearCache();
  return out;
}

}  // namespace device
