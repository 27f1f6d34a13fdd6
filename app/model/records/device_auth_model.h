// The share authority of this account on a device, from the role JSON of a device-list
// entry, with a validity time; an own device holds full authority (fromString). The
// getters recompute the validity on the app clock at every call.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace model {

struct DeviceAuthModel {
  std::optional<bool> _videoControlAuth;
  std::optional<bool> _alarmMsgAuth;
  std::optional<bool> _aCloudPlayAuth;
  std::optional<bool> _tfPlayAuth;
  std::optional<bool> _settingAuth;
  std::optional<bool> _aCloudManageAuth;
  std::optional<std::string> extraAuth;
  // Milliseconds since 1970 UTC, or kNoLimit.
  std::optional<int64_t> validityTime;
  std::string nameOfShare;

  // Compared as a value: exactly 999 means no time limit.
  static constexpr int64_t kNoLimit = 999;
  // Full authority: every right, no time limit.
  static DeviceAuthModel fromString();
  // "videoAuth" and the six rights must be booleans ("videoAuth" is checked and
  // dropped), "extraAuth" a text or null, "validityTime" an integer (absent or null:
  // kNoLimit), "nameOfShare" a text (absent or null: empty). None, with the key named
  // in `error`, for any other value.
  static std::optional<DeviceAuthModel> fromJson(const nlohmann::json& json, std::string* error = nullptr);

  // No validity time, kNoLimit, or a time after the clock's now.
  bool isValidity() const;
  bool videoAuth() const { return isValidity(); }
  bool videoControlAuth() const { return granted(_videoControlAuth); }
  bool alarmMsgAuth() const { return granted(_alarmMsgAuth); }
  bool aCloudPlayAuth() const { return granted(_aCloudPlayAuth); }
  bool tfPlayAuth() const { return granted(_tfPlayAuth); }
  bool settingAuth() const { return granted(_settingAuth); }
  bool aCloudManageAuth() const { return granted(_aCloudManageAuth); }

  // The getters' values (an expired authority writes false everywhere), then
  // "extraAuth", "validityTime" and "nameOfShare" as stored.
  nlohmann::ordered_json toJson() const;

 private:
  bool granted(const std::optional<bool>& flag) const { return isValidity() && flag.value_or(false); }
};

}  // namespace model
