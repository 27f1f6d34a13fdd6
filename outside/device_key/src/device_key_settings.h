// The secret every device-key derivation starts from. It is shared with the cloud
// (which stores and hands out the enciphered passwords), so it is a setting: the
// environment variable CORVANE_DEVICE_KEY_SECRET, else the deployment default.
#pragma once

#include <string>

namespace device_key {

inline constexpr const char* kSecretVariable = "CORVANE_DEVICE_KEY_SECRET";
inline constexpr const char* kDefaultSecret = "corvane-device-key-default";

// Read at every call, so that a test or the demo can change it.
std::string currentSecret();

}  // namespace device_key
