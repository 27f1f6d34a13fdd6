// The device-password cipher. Every text it makes is "v1." (or "v0." for the older
// scheme) followed by Base64 of nonce (12 bytes) | AES-256-GCM ciphertext | tag (16
// bytes), with the three prefix letters without the dot as additional data.
//
// - current scheme: the AES key is HKDF-SHA256(salt "corvane/device-password/v1",
//   key material = the shared secret, info = the key text);
// - device key: lower-case hex of HMAC-SHA256(key = the shared secret,
//   message "corvane/device-key/v1|" + user id + "|" + account password);
// - older scheme: the AES key is SHA-256 of the device key text.
//
// docs/device_session.md describes the same for the cloud simulator.
#pragma once

#include <optional>
#include <string>

namespace device_key {

// None only when the random source fails.
std::optional<std::string> encrypt(const std::string& secret, const std::string& keyText, const std::string& plain);
// None when the text is not one of ours, or was made under another key text or secret.
std::optional<std::string> decrypt(const std::string& secret, const std::string& keyText, const std::string& text);

std::string deviceKey(const std::string& secret, const std::string& userId, const std::string& accountPassword);

std::optional<std::string> encryptOld(const std::string& deviceKey, const std::string& plain);
std::optional<std::string> decryptOld(const std::string& deviceKey, const std::string& text);

}  // namespace device_key
