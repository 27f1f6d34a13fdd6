// Triple-DES encryption of a text: the UTF-8 bytes of the source, padded with
// PKCS#7 to a multiple of 8 bytes, encrypted with three-key 3DES (EDE) in ECB mode
// under the 24 bytes of the key text, and written as standard Base64 (with "="
// padding, no line breaks). The same as `openssl enc -des-ede3 -nosalt -base64 -A`
// with the key's bytes as -K.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tdes_cipher {

inline constexpr size_t kKeySize = 24;

// None when the key is not exactly 24 bytes.
std::optional<std::string> encryptToBase64(std::string_view source, std::string_view key);

}  // namespace tdes_cipher
