// Conversion of UTF-8 text to the GBK character set for devices that answer in it.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// Characters that GBK cannot hold become "?"; invalid UTF-8 bytes are dropped.
std::string utf8ToGbk(std::string_view utf8);
// The reverse, for tests and logs; undecodable bytes become U+FFFD.
std::string gbkToUtf8(std::string_view gbk);

}  // namespace sim
