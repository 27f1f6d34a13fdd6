// The per-device capability cache: facts about a device kept in the preferences
// under keys made of the device id and a suffix, so that they survive restarts.
// Two values are kept per signed-in user ("<user id>_<device key>"); a value stored
// under the plain key by an older version moves under the user's key on first read.
//
// The preferences are read into memory and written through, so every operation is
// complete when it returns. Without attached preferences reads give none (or their
// default) and writes give false. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "device/device_preferences.h"

namespace device {

class DeviceCgiManager {
 public:
  static DeviceCgiManager& getInstance();

  // The preferences to use (null detaches), and who is signed in (default: the
  // user holder's current user id, none when nobody is).
  void attach(std::shared_ptr<DevicePreferences> preferences);
  void setCurrentUserSource(std::function<std::optional<int64_t>()> source);

  std::optional<std::string> getICType(const std::string& deviceId) const;
  bool getSupportBK(const std::string& deviceId) const;
  std::optional<std::string> getSupportLowpower(const std::string& deviceId);
  std::optional<std::string> getSupportSimCard(const std::string& deviceId);
  std::optional<bool> getSupportBabyCare(const std::string& deviceId) const;
  [[nodiscard]] bool setSupportMqttBind(const std::string& deviceId);
  std::optional<std::string> getP2PDeviceid(const std::string& deviceId) const;
  bool saveP2PDeviceid(const std::string& deviceId, const std::string& json);
  std::optional<std::string> getServiceParamCache(const std::string& clientIdPrefix) const;
  // An empty text removes the entry.
  [[nodiscard]] bool saveServiceParam(const std::string& clientIdPrefix, const std::string& param);
  std::optional<int64_t> getNvrMaxDev(const std::string& deviceId) const;
  [[nodiscard]] bool setNvrMaxDev(const std::string& deviceId, std::optional<int64_t> count);
  int64_t getNvrChns(const std::string& deviceId) const;  // 10 when never stored
  [[nodiscard]] bool setNvrChns(const std::string& deviceId, int64_t channels);
  // The account's region code under "userid_region"; `ignored` takes no part in the key.
  std::optional<std::string> getRegionByCode(const std::string& ignored) const;

  // The key to read the value of `deviceKey` (device id and suffix) under: the
  // signed-in user's key, after moving a plain value there; none without a user.
  std::optional<std::string> updateDeviceData(const std::string& deviceKey);

 private:
  DeviceCgiManager();
  std::optional<std::string> text(const std::string& key) const;
  std::optional<std::string> userScopedText(const std::string& deviceKey);

  std::shared_ptr<DevicePreferences> _preferences;
  std::function<std::optional<int64_t>()> _currentUser;
};

}  // namespace device
