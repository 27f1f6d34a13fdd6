// The share authority of this account on a device. The per-device model creates one
// with every right granted; the codec and the validity rules join this file with the
// permission models.
#pragma once

#include <cstdint>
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

  static constexpr int64_t kNoLimit = 999;
  // Full authority: every right, no time limit.
  static DeviceAuthModel fromString();
};

}  // namespace model
