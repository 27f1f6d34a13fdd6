// The text forms of the records' values in their own text forms: an absent value is
// "null", a flag "true" or "false".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace model {

inline std::string textOf(const std::optional<std::string>& value) { return value ? *value : "null"; }
inline std::string textOf(bool value) { return value ? "true" : "false"; }
inline std::string textOf(const std::optional<bool>& value) { return value ? textOf(*value) : "null"; }
inline std::string textOf(const std::optional<int64_t>& value) { return value ? std::to_string(*value) : "null"; }

}  // namespace model
