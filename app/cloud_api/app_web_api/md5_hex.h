// MD5 digests written as 32 hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace cloud_api {

std::string md5Hex(std::string_view text, bool upperCase = false);

}  // namespace cloud_api
