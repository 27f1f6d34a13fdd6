// DeviceProvider's part: Per-device small values, preset pictures, cloud data and the LAN address.
#pragma once

namespace model {

class DeviceProvider;

class DeviceSmallState {
 public:
  explicit DeviceSmallState(DeviceProvider& provider) : provider_(provider) {}

 private:
  [[maybe_unused]] DeviceProvider& provider_;
};

}  // namespace model
