// DeviceBloc's add and delete operations (cloud binding and unbinding of a device).
#pragma once

namespace model {

class DeviceBloc;

class DeviceBlocEditing {
 public:
  explicit DeviceBlocEditing(DeviceBloc& bloc) : bloc_(bloc) {}

 private:
  [[maybe_unused]] DeviceBloc& bloc_;
};

}  // namespace model
