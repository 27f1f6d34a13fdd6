/*
 * Computes and compares the MD5 signature of a request and, separately, checks its time; callers
 * need both checks.
 */
#include "signatures.h"

#include <openssl/evp.h>

#include <charconv>

namespace cloudsim {

std::string md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x0a becomes "0a", so the 16 digest bytes give 32 characters.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

bool serviceSignatureValid(const std::string& accessKey, const std::string& timestamp, const std::string& nonce,
                           const std::string& signature, const std::string& expectedAccessKey,
                           const std::string& secretKey) {
  // An empty access key is refused even when the expected one is empty too.
  if (accessKey.empty() || accessKey != expectedAccessKey || timestamp.empty() || nonce.empty()) return false;
  return signature == md5Hex(secretKey + timestamp + nonce);
}

bool timestampFresh(const std::string& timestamp, int64_t nowMs) {
  int64_t ms = 0;
  const auto [end, error] = std::from_chars(timestamp.data(), timestamp.data() + timestamp.size(), ms);
  // The whole text must be a number; "12x" stops early and fails.
  if (error != std::errc() || end != timestamp.data() + timestamp.size()) return false;
  return ms >= nowMs - kTimestampToleranceMs && ms <= nowMs + kTimestampToleranceMs;
}

}  // namespace cloudsim
