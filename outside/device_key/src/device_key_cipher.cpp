#include "device_key_cipher.h"

#include <mbedtls/base64.h>
#include <mbedtls/gcm.h>
#include <mbedtls/hkdf.h>
#include <mbedtls/md.h>
#include <mbedtls/sha256.h>
#include <sys/random.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace device_key {
namespace {

using Key = std::array<unsigned char, 32>;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr std::string_view kCurrentPrefix = "v1.";
constexpr std::string_view kOldPrefix = "v0.";
constexpr std::string_view kPasswordSalt = "corvane/device-password/v1";
constexpr std::string_view kDeviceKeyLabel = "corvane/device-key/v1|";

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

class Gcm {
 public:
  explicit Gcm(const Key& key) {
    mbedtls_gcm_init(&ctx_);
    ok_ = mbedtls_gcm_setkey(&ctx_, MBEDTLS_CIPHER_ID_AES, key.data(), 256) == 0;
  }
  ~Gcm() { mbedtls_gcm_free(&ctx_); }
  Gcm(const Gcm&) = delete;
  Gcm& operator=(const Gcm&) = delete;
  bool ok() const { return ok_; }
  mbedtls_gcm_context* get() { return &ctx_; }

 private:
  mbedtls_gcm_context ctx_;
  bool ok_ = false;
};

std::string toBase64(const std::vector<unsigned char>& data) {
  size_t length = 0;
  mbedtls_base64_encode(nullptr, 0, &length, data.data(), data.size());
  std::string out(length, '\0');
  if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &length, data.data(),
                            data.size()) != 0) {
    return {};
  }
  out.resize(length);
  return out;
}

std::optional<std::vector<unsigned char>> fromBase64(std::string_view text) {
  size_t length = 0;
  const int probe = mbedtls_base64_decode(nullptr, 0, &length, bytes(text), text.size());
  if (probe == MBEDTLS_ERR_BASE64_INVALID_CHARACTER) return std::nullopt;
  std::vector<unsigned char> out(length);
  if (mbedtls_base64_decode(out.data(), out.size(), &length, bytes(text), text.size()) != 0) return std::nullopt;
  out.resize(length);
  return out;
}

std::optional<std::string> seal(const Key& key, std::string_view prefix, const std::string& plain) {
  std::vector<unsigned char> sealed(kNonceSize + plain.size() + kTagSize);
  if (getrandom(sealed.data(), kNonceSize, 0) != static_cast<ssize_t>(kNonceSize)) return std::nullopt;
  Gcm gcm(key);
  const std::string_view aad = prefix.substr(0, 2);
  if (!gcm.ok() ||
      mbedtls_gcm_crypt_and_tag(gcm.get(), MBEDTLS_GCM_ENCRYPT, plain.size(), sealed.data(), kNonceSize, bytes(aad),
                                aad.size(), bytes(plain), sealed.data() + kNonceSize, kTagSize,
                                sealed.data() + kNonceSize + plain.size()) != 0) {
    return std::nullopt;
  }
  return std::string(prefix) + toBase64(sealed);
}

std::optional<std::string> open(const Key& key, std::string_view prefix, std::string_view text) {
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  const auto sealed = fromBase64(text.substr(prefix.size()));
  if (!sealed || sealed->size() < kNonceSize + kTagSize) return std::nullopt;
  const size_t length = sealed->size() - kNonceSize - kTagSize;
  std::string plain(length, '\0');
  Gcm gcm(key);
  const std::string_view aad = prefix.substr(0, 2);
  if (!gcm.ok() || mbedtls_gcm_auth_decrypt(gcm.get(), length, sealed->data(), kNonceSize, bytes(aad), aad.size(),
                                            sealed->data() + kNonceSize + length, kTagSize,
                                            sealed->data() + kNonceSize, reinterpret_cast<unsigned char*>(plain.data())) != 0) {
    return std::nullopt;
  }
  return plain;
}

Key passwordKey(const std::string& secret, const std::string& keyText) {
  Key key{};
  mbedtls_hkdf(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), bytes(kPasswordSalt), kPasswordSalt.size(),
               bytes(secret), secret.size(), bytes(keyText), keyText.size(), key.data(), key.size());
  return key;
}

Key oldSchemeKey(const std::string& deviceKey) {
  Key key{};
  mbedtls_sha256_ret(bytes(deviceKey), deviceKey.size(), key.data(), 0);
  return key;
}

}  // namespace

std::optional<std::string> encrypt(const std::string& secret, const std::string& keyText, const std::string& plain) {
  return seal(passwordKey(secret, keyText), kCurrentPrefix, plain);
}

std::optional<std::string> decrypt(const std::string& secret, const std::string& keyText, const std::string& text) {
  return open(passwordKey(secret, keyText), kCurrentPrefix, text);
}

std::string deviceKey(const std::string& secret, const std::string& userId, const std::string& accountPassword) {
  const std::string message = std::string(kDeviceKeyLabel) + userId + "|" + accountPassword;
  std::array<unsigned char, 32> mac{};
  mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), bytes(secret), secret.size(), bytes(message),
                  message.size(), mac.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : mac) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 0x0F]);
  }
  return hex;
}

std::optional<std::string> encryptOld(const std::string& deviceKey, const std::string& plain) {
  return seal(oldSchemeKey(deviceKey), kOldPrefix, plain);
}

std::optional<std::string> decryptOld(const std::string& deviceKey, const std::string& text) {
  return open(oldSchemeKey(deviceKey), kOldPrefix, text);
}

}  // namespace device_key
