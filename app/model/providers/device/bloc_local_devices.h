// DeviceBloc's local access-point entries: an entry made from a "LocalDevice" record
// (the device's own parameter reply), its upload to the account through the cloud
// binding, and the removal of a device's records from "LocalDevice". UI thread only.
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

  // The entry made from the record, listed in DeviceManager as a local device; null
  // when the record names no device or its model is not in the catalogue.
  QCoro::Task<std::shared_ptr<DeviceInfo>> _addLocalDevice(TextMap record);
  // True when the account took the entry (only with a real password).
  QCoro::Task<bool> _uploadLocalDevice(std::shared_ptr<DeviceInfo> entry);
  // Drops the records whose "realdeviceid" or "deviceid" is the id (parsed, so other
  // devices whose ids contain it stay). True when a record was found and the shortened
  // list was stored.
  QCoro::Task<bool> _removeLocalDevice(std::string deviceId);

 private:
  DeviceBloc& bloc_;
};

}  // namespace model
