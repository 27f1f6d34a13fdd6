// Reading the name=value reply of a camera's access point: CR and LF removed, parts
// split at ";", each part holding "=" split at "="; the name is the first piece trimmed
// with every "var " removed, the value the second piece trimmed with every double quote
// removed. The first part with a name wins.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace device {

std::map<std::string, std::string> getMap(std::string_view text);

}  // namespace device
