// The account's device list in memory (entries sorted by the time they were added),
// the NVR channel-model map and the listeners told of changes. The entry and model
// classes come from the data model through the seam of device_entry.h.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/subscription.h"
#include "stores/device_entry.h"

namespace stores {

class DeviceList {
 public:
  using Entries = std::vector<std::shared_ptr<DeviceEntry>>;
  using ChannelModels = std::vector<std::shared_ptr<ChannelModel>>;

  // The factory that builds new entries (installed by the data model).
  void setEntryFactory(DeviceEntryFactory factory) { factory_ = std::move(factory); }

  // The entries, in list order (sorted by add time).
  const Entries& getDeviceList() const { return _deviceList; }
  // The first entry with the id, or null.
  std::shared_ptr<DeviceEntry> getDeviceInfo(std::string_view id) const;
  // The same as the model's class (null when the entry is of another class).
  template <typename Info>
  std::shared_ptr<Info> getDeviceInfoAs(std::string_view id) const {
    return std::dynamic_pointer_cast<Info>(getDeviceInfo(id));
  }
  bool containsKey(std::string_view id) const { return getDeviceInfo(id) != nullptr; }

  // A listed id: only the entry's password (and its session's) and name are replaced
  // and the entry is returned. Otherwise a new entry is built, its info applied
  // (setZLM7Info for model "ZLM7", else setInfo), inserted, the list sorted and the
  // listeners told. When building throws, the error is logged without the password
  // and, for a type other than "0", "IPC", "NVR" and "KX47", the entry is built again
  // with type "0". Null when no entry could be built (or no factory is installed).
  std::shared_ptr<DeviceEntry> addDevice(const NewDeviceEntry& entry);
  // Removes every entry with the id and tells the listeners; the (last) removed entry
  // or null. Does not touch the session.
  std::shared_ptr<DeviceEntry> removeDevice(std::string_view id);

  // Listeners of list changes: ends when `owner` is destroyed, or when the returned
  // handle goes.
  void addListener(QObject* owner, std::function<void()> listener) { listeners_.listen(owner, std::move(listener)); }
  [[nodiscard]] core::Subscription addListener(std::function<void()> listener) {
    return listeners_.listen(std::move(listener));
  }

  // ---- NVR channel models (`_deviceModelMap`) ----
  // Stores the list unless a list of the same length is held already.
  void addDeviceModelMap(const std::string& nvrId, ChannelModels channels);
  // The held list, or null.
  const ChannelModels* deviceModels(std::string_view nvrId) const;
  void deleteModelMap(std::string_view nvrId);
  void clearModelMap() { _deviceModelMap.clear(); }
  // Clears the connection state of channel `channel` (0-based) of the NVR when held.
  void deleteChnModel(std::string_view nvrId, int channel);

 protected:
  // Empties the list (the model map stays), drops every former entry's session
  // listeners and tells the listeners; the former entries.
  Entries takeAll();
  void notifyListeners();

  Entries _deviceList;
  std::map<std::string, ChannelModels, std::less<>> _deviceModelMap;

 private:
  std::shared_ptr<DeviceEntry> build(const NewDeviceEntry& entry);

  DeviceEntryFactory factory_;
  core::Subscribers<> listeners_;
};

}  // namespace stores
