// The seam between the device store and the device-list entry of the data model.
// DeviceManager keeps the account's device list and the NVR channel-model map without
// knowing their classes: the model's `DeviceInfo` derives from DeviceEntry and its
// channel `DeviceModel` from ChannelModel, and the model installs the factory that
// builds an entry from a NewDeviceEntry (DeviceManager::setEntryFactory). Callers that
// need the model's class take it with DeviceManager::getDeviceInfoAs<DeviceInfo>(id).
#pragma once

#include <QDateTime>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace stores {

struct NewDeviceEntry;  // new_device_entry.h

class DeviceEntry {
 public:
  virtual ~DeviceEntry() = default;
  virtual std::string id() const = 0;
  // The moment the device was added; the list is kept sorted by it.
  virtual QDateTime addTime() const = 0;
  // Replaces the password of the entry and of its session.
  virtual void setPassword(const std::string& password) = 0;
  virtual void setName(const std::string& name) = 0;
  virtual void setInfo(const nlohmann::json& info) = 0;
  virtual void setZLM7Info(const nlohmann::json& info) = 0;
  // The session object: drop its listeners; dispose of it.
  virtual void removeSessionListeners() = 0;
  virtual void destroySession() = 0;
  // The P2P client handle of the session, when it has one.
  virtual std::optional<int64_t> sessionHandle() const = 0;
};

// One channel of an NVR as the model map holds it.
class ChannelModel {
 public:
  virtual ~ChannelModel() = default;
  // Sets the channel's connectState and onLineStatus to none.
  virtual void clearConnectionState() = 0;
};

// Builds an entry; may throw (DeviceManager::addDevice logs and retries once).
using DeviceEntryFactory = std::function<std::shared_ptr<DeviceEntry>(const NewDeviceEntry&)>;

}  // namespace stores
