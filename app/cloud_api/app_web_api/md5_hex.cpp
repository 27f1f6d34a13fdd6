#include "cloud_api/app_web_api/md5_hex.h"

#include <mbedtls/md.h>
#include <mbedtls/md5.h>

namespace cloud_api {

namespace {

std::string hexOf(const unsigned char (&digest)[16], bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (unsigned char byte : digest) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

}  // namespace

std::string md5Hex(std::string_view text, bool upperCase) {
  unsigned char digest[16];
  mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return hexOf(digest, upperCase);
}

std::string hmacMd5Hex(std::string_view key, std::string_view text) {
  unsigned char digest[16] = {};
  mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_MD5), reinterpret_cast<const unsigned char*>(key.data()),
                  key.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return hexOf(digest, false);
}

}  // namespace cloud_api
