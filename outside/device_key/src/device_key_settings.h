// The secret every device-key derivation starts from. It is shared with the cloud
// (which stores and hands out the enciphered passwords), so it is a setting: the
// environment variable CORVANE_DEVICE_KEY_SECRET. There is no built-in value: without
// the setting the operations that need the secret answer "not configured".
#pragma once

#include <optional>
#include <string>

namespace device_key {

inline constexpr const char* kSecretVariable = "CORVANE_DEVICE_KEY_SECRET";

// Read at every call, so that a test or the demo can change it; none when the
// variable is unset or empty.
std::optional<std::string> configuredSecret();

}  // namespace device_key
