#include "device_key_settings.h"

#include <cstdlib>

namespace device_key {

std::string currentSecret() {
  const char* secret = std::getenv(kSecretVariable);
  return secret && *secret ? std::string(secret) : std::string(kDefaultSecret);
}

}  // namespace device_key
