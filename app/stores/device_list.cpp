/*
 * Holds the account's entries in a vector sorted by add time and finds them by linear search. New
 * entries go through the installed factory, are listed and sorted, then receive their info, and
 * only then are the listeners told. Removal and emptying also notify, but leave destroying the
 * sessions to the caller. The channel-model map is separate state keyed by NVR id, and changes to
 * it notify nobody.
 */
#include "stores/device_list.h"

#include <algorithm>
#include <array>

#include "logging/kq_log.h"
#include "stores/new_device_entry.h"

namespace stores {

namespace {

constexpr std::array<std::string_view, 4> kKnownTypes = {"0", "IPC", "NVR", "KX47"};
constexpr std::string_view kZlm7Model = "ZLM7";

// An error text with every copy of the password masked.
std::string withoutPassword(std::string text, const std::string& password) {
  // An empty search text matches at every position, so the loop below would insert masks without
  // end.
  if (password.empty()) return text;
  // The search resumes after the three mask characters, so a password such as "*" is not found
  // again inside its own mask.
  for (size_t at = text.find(password); at != std::string::npos; at = text.find(password, at + 3)) {
    text.replace(at, password.size(), "***");
  }
  return text;
}

}  // namespace

std::shared_ptr<DeviceEntry> DeviceList::getDeviceInfo(std::string_view id) const {
  for (const auto& entry : _deviceList) {
    if (entry && entry->id() == id) return entry;
  }
  return nullptr;
}

std::shared_ptr<DeviceEntry> DeviceList::getDeviceInfoByHandle(int64_t handle) const {
  for (const auto& entry : _deviceList) {
    // An entry without a session handle compares unequal to every number, 0 included.
    if (entry && entry->sessionHandle() == handle) return entry;
  }
  return nullptr;
}

// Tries the factory with the entry as given and, for an unknown type only, once more with type
// "0". Only exceptions derived from std::exception are caught; a null returned by the factory is
// passed on without a retry.
std::shared_ptr<DeviceEntry> DeviceList::build(const NewDeviceEntry& entry) {
  if (!factory_) {
    KQLog::error("no device entry factory: " + entry.id + " not added");
    return nullptr;
  }
  try {
    return factory_(entry);
  } catch (const std::exception& error) {
    KQLog::error("building the device entry " + entry.id + " (type " + entry.type + ", model " + entry.model +
                 ") failed: " + withoutPassword(error.what(), entry.password));
  }
  if (std::find(kKnownTypes.begin(), kKnownTypes.end(), entry.type) != kKnownTypes.end()) return nullptr;
  // Works on a copy because the caller's entry is const and addDevice() still reads its model and
  // info afterwards.
  NewDeviceEntry normalised = entry;
  normalised.type = "0";
  try {
    return factory_(normalised);
  } catch (const std::exception& error) {
    KQLog::error("building the device entry " + entry.id + " with type 0 failed: " +
                 withoutPassword(error.what(), entry.password));
  }
  return nullptr;
}

std::shared_ptr<DeviceEntry> DeviceList::addDevice(const NewDeviceEntry& entry) {
  // For a listed id nothing is sorted and no listener is told, and the new info is not applied.
  if (auto listed = getDeviceInfo(entry.id)) {
    listed->setPassword(entry.password);
    listed->setName(entry.name);
    return listed;
  }
  auto built = build(entry);
  if (!built) return nullptr;
  _deviceList.push_back(built);
  // The stable sort keeps entries with equal add times in the order they were inserted. The
  // comparison dereferences both pointers, which is why a null result returns before the push
  // above.
  std::stable_sort(_deviceList.begin(), _deviceList.end(),
                   [](const auto& a, const auto& b) { return a->addTime() < b->addTime(); });
  // The record is applied once the entry is listed: a look-up it starts (the wake-up
  // flag) may answer at once, and writes only to a listed entry.
  if (entry.model == kZlm7Model) {
    built->setZLM7Info(entry.info);
  } else {
    built->setInfo(entry.info);
  }
  notifyListeners();
  return built;
}

std::shared_ptr<DeviceEntry> DeviceList::removeDevice(std::string_view id) {
  std::shared_ptr<DeviceEntry> removed;
  std::erase_if(_deviceList, [&](const auto& entry) {
    if (!entry || entry->id() != id) return false;
    removed = entry;
    return true;
  });
  // The listeners are told even when no entry had the id.
  notifyListeners();
  return removed;
}

DeviceList::Entries DeviceList::takeAll() {
  Entries former;
  // The swap comes first, so code called from the steps below already finds an empty list.
  former.swap(_deviceList);
  for (const auto& entry : former) {
    if (entry) entry->removeSessionListeners();
  }
  notifyListeners();
  return former;
}

void DeviceList::notifyListeners() { listeners_.notify(); }

void DeviceList::addDeviceModelMap(const std::string& nvrId, ChannelModels channels) {
  auto it = _deviceModelMap.find(nvrId);
  // Only the lengths are compared. A second list of 4 channels is ignored while 4 are held,
  // whatever its contents, whereas a list of 8 replaces them. To force new models of the same
  // length, call deleteModelMap() first.
  if (it != _deviceModelMap.end() && it->second.size() == channels.size()) return;
  _deviceModelMap[nvrId] = std::move(channels);
}

// The pointer leads into the map, so it must not be kept across deleteModelMap() or
// clearModelMap().
const DeviceList::ChannelModels* DeviceList::deviceModels(std::string_view nvrId) const {
  auto it = _deviceModelMap.find(nvrId);
  return it == _deviceModelMap.end() ? nullptr : &it->second;
}

void DeviceList::deleteModelMap(std::string_view nvrId) {
  if (auto it = _deviceModelMap.find(nvrId); it != _deviceModelMap.end()) _deviceModelMap.erase(it);
}

void DeviceList::deleteChnModel(std::string_view nvrId, int channel) {
  const auto* channels = deviceModels(nvrId);
  // The negative check must come before the cast, which would turn -1 into a huge index.
  if (!channels || channel < 0 || static_cast<size_t>(channel) >= channels->size()) return;
  // The model stays in its slot, so the indexes of the other channels do not move.
  if (const auto& model = (*channels)[static_cast<size_t>(channel)]) model->clearConnectionState();
}

}  // namespace stores
