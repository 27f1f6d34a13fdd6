// A device-list entry and channel model of the test's own, standing in for the data
// model's classes behind the seam of device_entry.h.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "stores/device_entry.h"
#include "stores/new_device_entry.h"

namespace stores::testing {

class FakeEntry : public DeviceEntry {
 public:
  explicit FakeEntry(const NewDeviceEntry& from) : fields(from) {}
  std::string id() const override { return fields.id; }
  QDateTime addTime() const override { return fields.addTime; }
  void setPassword(const std::string& password) override { fields.password = password; }
  void setName(const std::string& name) override { fields.name = name; }
  void setInfo(const nlohmann::json& info) override { applied.push_back("setInfo " + info.dump()); }
  void setZLM7Info(const nlohmann::json& info) override { applied.push_back("setZLM7Info " + info.dump()); }
  void removeSessionListeners() override { ++listenersRemoved; }
  void destroySession() override { ++sessionsDestroyed; }
  std::optional<int64_t> sessionHandle() const override { return std::nullopt; }

  NewDeviceEntry fields;
  std::vector<std::string> applied;
  int listenersRemoved = 0;
  int sessionsDestroyed = 0;
};

class FakeChannel : public ChannelModel {
 public:
  void clearConnectionState() override { cleared = true; }
  bool cleared = false;
};

// Builds FakeEntry; a type listed in `failingTypes` throws with the password in its
// message, as a careless builder might.
struct FakeFactory {
  std::vector<std::string> failingTypes;
  std::vector<std::string> builtTypes;
  std::shared_ptr<DeviceEntry> operator()(const NewDeviceEntry& entry) {
    builtTypes.push_back(entry.type);
    for (const auto& type : failingTypes) {
      if (entry.type == type) throw std::runtime_error("cannot build with password " + entry.password);
    }
    return std::make_shared<FakeEntry>(entry);
  }
};

inline NewDeviceEntry newEntry(const std::string& id, int addedAtSecond, const std::string& type = "IPC") {
  NewDeviceEntry entry;
  entry.id = id;
  entry.password = "pw-" + id;
  entry.name = "name-" + id;
  entry.type = type;
  entry.model = "C1";
  entry.addTime = QDateTime::fromSecsSinceEpoch(1700000000 + addedAtSecond);
  entry.doubleCheck = "42";
  entry.info = {{"k", 1}};
  return entry;
}

}  // namespace stores::testing
