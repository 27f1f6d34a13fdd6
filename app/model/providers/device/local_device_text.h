// The text a locally added access-point device gave as its own parameter reply (kept in
// the preference "LocalDevice"): statements `var name="value";` read into a map.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace model {

using TextMap = std::map<std::string, std::string>;

// Every "\r" and "\n" removed, split at ";"; a part with "=" gives the key (before the
// first "=", trimmed, every "var " removed) and the value (up to a second "=", trimmed,
// every double quote removed). The first value of a key wins; other parts are skipped.
TextMap readLocalDeviceText(std::string_view text);

}  // namespace model
