#include "device/support_device/support_device.h"

#include <algorithm>

namespace device {

SupportDevice::SupportDevice(SupportDeviceFields fields, std::optional<SupportModeType> mode)
    : SupportBase(std::move(fields.name)),
      typeKey_(fields.typeKey),
      deviceType_(std::move(fields.deviceType)),
      deviceModel_(std::move(fields.deviceModel)),
      image_(fields.image ? std::optional<std::string>(kImageFolder + *fields.image) : std::nullopt),
      iconData_(fields.iconData),
      supportModes_(std::move(fields.supportModes)),
      desc_(std::move(fields.desc)) {
  if (!supportModes_ && mode) supportModes_ = SupportModes{mode};
}

bool SupportDevice::supports(SupportModeType mode) const {
  return supportModes_ && std::find(supportModes_->begin(), supportModes_->end(), mode) != supportModes_->end();
}

SupportDevice SupportDevice::copy(std::optional<SupportModeType> mode) const {
  SupportDevice out = *this;
  if (!out.supportModes_ && mode) out.supportModes_ = SupportModes{mode};
  out.desc_.clearCache();
  return out;
}

}  // namespace device
