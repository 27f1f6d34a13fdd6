// MD5 and HMAC-MD5 digests written as 32 hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace cloud_api {

std::string md5Hex(std::string_view text, bool upperCase = false);
// HMAC-MD5 of `text` keyed with `key` (both taken as bytes), in lower-case hex.
std::string hmacMd5Hex(std::string_view key, std::string_view text);

}  // namespace cloud_api
