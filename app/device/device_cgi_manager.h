// The per-device capability cache: facts about a device kept in the preferences
// under keys made of the device id and a suffix, so that they survive restarts. The
// values live in the local stores' device value store (stores::DeviceManager), whose
// key catalogue names every key; this is the session layer's view of the few it needs.
// Two values are kept per signed-in user; a value stored under the plain key by an
// older version moves under the user's key on first read.
//
// The preferences are read into memory and written through (or held by a pending
// stores batch), so every operation is complete when it returns. Without attached
// preferences reads give none (or their default) and writes give false. A device id
// that cannot be part of a key (stores/key_parts.h) reads as absent and is not
// stored. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace stores {
class DeviceManager;
}

namespace device {

class DeviceCgiManager {
 public:
  // Over the process-wide device store.
  static DeviceCgiManager& getInstance();
  explicit DeviceCgiManager(stores::DeviceManager& store);

  std::optional<std::string> getICType(const std::string& deviceId);
  bool getSupportBK(const std::string& deviceId);
  std::optional<std::string> getSupportLowpower(const std::string& deviceId);
  std::optional<std::string> getSupportSimCard(const std::string& deviceId);
  std::optional<bool> getSupportBabyCare(const std::string& deviceId);
  [[nodiscard]] bool setSupportMqttBind(const std::string& deviceId);
  std::optional<std::string> getP2PDeviceid(const std::string& deviceId);
  bool saveP2PDeviceid(const std::string& deviceId, const std::string& json);
  std::optional<std::string> getServiceParamCache(const std::string& clientIdPrefix);
  // An empty text removes the entry.
  [[nodiscard]] bool saveServiceParam(const std::string& clientIdPrefix, const std::string& param);
  std::optional<int64_t> getNvrMaxDev(const std::string& deviceId);
  [[nodiscard]] bool setNvrMaxDev(const std::string& deviceId, std::optional<int64_t> count);
  int64_t getNvrChns(const std::string& deviceId);  // 10 when never stored
  [[nodiscard]] bool setNvrChns(const std::string& deviceId, int64_t channels);
  // The account's region code under "userid_region"; `ignored` takes no part in the key.
  std::optional<std::string> getRegionByCode(const std::string& ignored);

  // The key to read the value of `deviceKey` (device id and suffix) under: the
  // signed-in user's key, after moving a plain value there; none without a user.
  std::optional<std::string> updateDeviceData(const std::string& deviceKey);

 private:
  stores::DeviceManager* store_;
};

}  // namespace device
