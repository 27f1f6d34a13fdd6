// The binding of the outside device-key plugin, channel "app_devices/command": it
// enciphers the device passwords exchanged with the cloud and derives device keys.
// Each operation sends a list of two texts and gives the plugin's text, or none.
// UI thread only.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"

namespace engine {
class BinaryMessenger;
}
namespace QCoro {
template <typename T>
class Task;
}

namespace device {

inline constexpr const char* kDeviceKeyChannel = "app_devices/command";

// A channel error (plugin missing, error answer), or the plugin's text or none.
using DeviceKeyAnswer = core::Result<std::optional<std::string>>;

class DeviceConfig {
 public:
  // On the platform messenger.
  static DeviceConfig getInstance();
  explicit DeviceConfig(engine::BinaryMessenger* messenger) : messenger_(messenger) {}

  // `keyText`: a decimal number chosen by the caller (the user id, or a device
  // entry's check number). decrypt gives back what encrypt was given for the same key.
  QCoro::Task<DeviceKeyAnswer> encrypt(std::string keyText, std::string password) const;
  QCoro::Task<DeviceKeyAnswer> decrypt(std::string keyText, std::string enciphered) const;
  // A device key for decrypt_old from the user id and the account password ("" when none).
  QCoro::Task<DeviceKeyAnswer> getDeviceKey(std::string userId, std::string accountPassword) const;
  QCoro::Task<DeviceKeyAnswer> decrypt_old(std::string deviceKey, std::string enciphered) const;

 private:
  QCoro::Task<DeviceKeyAnswer> call(std::string method, std::string first, std::string second) const;

  engine::BinaryMessenger* messenger_;
};

}  // namespace device
