// DeviceProvider's part: Adding and deleting devices and NVRs, access-point uploads and the device clean-up.
#pragma once

namespace model {

class DeviceProvider;

class DeviceEditing {
 public:
  explicit DeviceEditing(DeviceProvider& provider) : provider_(provider) {}

 private:
  [[maybe_unused]] DeviceProvider& provider_;
};

}  // namespace model
