// DeviceBloc's local access-point entries: an entry made from a "LocalDevice" record,
// its upload to the account and its removal from "LocalDevice".
#pragma once

#include <QCoroTask>
#include <memory>
#include <string>

#include "model/providers/device/device_bloc.h"

namespace model {

class DeviceInfo;

class BlocLocalDevices {
 public:
  explicit BlocLocalDevices(DeviceBloc& bloc) : bloc_(bloc) {}

  // The entry made from the record, listed in DeviceManager; null when none was made.
  QCoro::Task<std::shared_ptr<DeviceInfo>> _addLocalDevice(TextMap record);
  // True when the account took the entry.
  QCoro::Task<bool> _uploadLocalDevice(std::shared_ptr<DeviceInfo> entry);
  // Drops the device's record from "LocalDevice" and the parsed list.
  QCoro::Task<void> _removeLocalDevice(std::string deviceId);

 private:
  DeviceBloc& bloc_;
};

}  // namespace model
