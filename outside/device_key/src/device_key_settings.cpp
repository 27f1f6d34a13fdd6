#include "device_key_settings.h"

#include <cstdlib>

namespace device_key {

std::optional<std::string> configuredSecret() {
  const char* secret = std::getenv(kSecretVariable);
  if (!secret || !*secret) return std::nullopt;
  return std::string(secret);
}

}  // namespace device_key
