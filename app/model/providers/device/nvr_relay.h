// DeviceProvider's part: The NVR relay and channel operations.
#pragma once

namespace model {

class DeviceProvider;

class NvrRelay {
 public:
  explicit NvrRelay(DeviceProvider& provider) : provider_(provider) {}

 private:
  [[maybe_unused]] DeviceProvider& provider_;
};

}  // namespace model
