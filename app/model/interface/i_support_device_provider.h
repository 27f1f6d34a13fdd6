// The supported-device catalogue: which kinds of device the add flows can add.
#pragma once

#include "model/records/device_type.h"

namespace model {

class ISupportDeviceProvider {
 public:
  static constexpr const char* kTypeName = "ISupportDeviceProvider";
  virtual ~ISupportDeviceProvider() = default;
  virtual bool checkSupportIdPrefix() const = 0;
  virtual DeviceTypeModel getCurrentDeviceTypeModel(DeviceType type) const = 0;
};

// The app's catalogue: every id prefix is supported; the positions 5 and 6 and any
// unknown position give qrt3.
class TolCamSupportDeviceProvider final : public ISupportDeviceProvider {
 public:
  static constexpr const char* kTypeName = "TolCamSupportDeviceProvider";
  bool checkSupportIdPrefix() const override { return true; }
  DeviceTypeModel getCurrentDeviceTypeModel(DeviceType type) const override;
};

}  // namespace model
