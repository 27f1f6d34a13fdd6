// The platform's cryptographically secure random generator (getrandom): every key,
// nonce, salt and token of the app is drawn here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// Fills `size` bytes at `out`, each uniform in 0..255; false when the generator fails.
[[nodiscard]] bool fillSecureRandom(uint8_t* out, size_t size);

}  // namespace core
