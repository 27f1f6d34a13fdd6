// The device-list logic between the cloud and DeviceManager's entries: the fetch with
// its repeat and the fallback to the last pushed list, password decryption, the
// reconciliation with the listed entries (vanished devices removed, their sessions
// destroyed), the preparation of each entry, and the parsed "LocalDevice" records.
// Held once by DeviceProvider. The local access-point entries, the session listeners
// that follow a device's password and the add/delete operations are its parts
// (BlocLocalDevices, BlocSessionListeners, DeviceBlocEditing). UI thread only.
#pragma once

#include <QCoroTask>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/providers/device/early_device_list.h"
#include "model/providers/device/local_device_text.h"
#include "stores/device_list.h"

namespace platform {
struct UserInfo;
}

namespace model {

class DeviceInfo;
class BlocLocalDevices;
class BlocSessionListeners;
class DeviceBlocEditing;

class DeviceBloc {
 public:
  DeviceBloc();
  ~DeviceBloc();

  // True when a list (the cloud's, else the last pushed copy) was applied.
  QCoro::Task<bool> getDevice(bool useCache);
  // Whether a list was applied for this user since the process started (a failed fetch
  // then still leaves the previous list to show).
  bool hasAppliedListFor(int64_t userId) const { return appliedFor_ == userId; }
  QCoro::Task<bool> _dealRequestDeviceData(stores::DeviceList::Entries oldEntries, nlohmann::json list);
  QCoro::Task<void> _initDevice(std::shared_ptr<platform::UserInfo> user, std::shared_ptr<DeviceInfo> entry,
                                nlohmann::json info);
  // The parsed "LocalDevice" records: read once, then this same list.
  QCoro::Task<std::vector<TextMap>*> _getLocalDeviceDataList();
  static std::vector<TextMap>& localDevices();
  // Whether "LocalDevice" was read into localDevices() (reset with the shared state).
  static bool& localDevicesRead();
  // "var a=\"1\";var b=\"2\"" → {a: 1, b: 2}; the first value of a name wins.
  static TextMap getMap(const std::string& text);

  BlocLocalDevices& localParts() { return *local_; }
  BlocSessionListeners& sessionListeners() { return *listeners_; }
  DeviceBlocEditing& editing() { return *editing_; }
  // The list asked for right after a sign-in; the next `getDevice` of that user takes it.
  EarlyDeviceList& early() { return early_; }

 private:
  std::unique_ptr<BlocLocalDevices> local_;
  std::unique_ptr<BlocSessionListeners> listeners_;
  std::unique_ptr<DeviceBlocEditing> editing_;
  std::optional<int64_t> appliedFor_;
  EarlyDeviceList early_;
};

}  // namespace model
