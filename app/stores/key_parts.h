// Building stored keys from the catalogue and the caller's parts, and the rule for
// ids and names that become parts of keys or file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "stores/key_catalog.h"

namespace stores {

inline constexpr size_t kMaxKeyPartLength = 128;

// A device id, user id, account, ICCID or other name may become part of a key or of
// a file name when it is 1 to 128 bytes long, holds no control character (bytes
// 0x00-0x1F and 0x7F) and no path separator ("/" or "\"), and is not "." or "..".
bool isValidKeyPart(std::string_view part);

// A device type becomes a whole key (the per-type language value): 1 to 32 ASCII
// letters and digits, and neither a fixed key of the catalogue nor a key that starts
// with one of its prefixes, so that a type can never name another value.
bool isValidDeviceType(std::string_view type);

// The stored key of `spec` (see Form) for the parts a and b; none when a part the form
// needs is missing or not valid. Scoped keys are resolved by Preferences.
std::optional<std::string> composeKey(const KeySpec& spec, std::string_view a = {}, std::string_view b = {});

}  // namespace stores
