// The permissions of a shared device as the cloud keeps them per device and user.
// The per-device model starts with all seven granted; the codec and the expiry rules
// join this file with the permission models.
#pragma once

#include <optional>
#include <string>

namespace model {

struct DeviceSharePermissionModel {
  bool videoView = true;
  bool videoControl = true;
  bool messageAlarm = true;
  bool messageCloudPlayback = true;
  bool messageLocalPlayback = true;
  bool manageDeviceSettings = true;
  bool manageCloudPlayback = true;
  std::optional<std::string> expirationType;
  std::optional<std::string> expiresAt;
};

}  // namespace model
