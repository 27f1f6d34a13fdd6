// Checks for JSON that comes from outside a simulator (device commands, control
// lines): nesting depth before parsing, and integers within a range.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sim {

// Deeper JSON is refused before it is parsed: masking, logging and dumping recurse
// once per level.
inline constexpr int kMaxJsonDepth = 64;

// Whether no array or object in the text lies deeper than maxDepth. One pass over the
// bytes, without recursion; brackets inside strings do not count. Says nothing about
// whether the text is valid JSON.
bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// The value when it is an integer (a JSON number without fraction) within
// [low, high]; none for anything else. No value is cut to fit.
template <class Json>
std::optional<int64_t> integerIn(const Json& value, int64_t low, int64_t high) {
  if (value.is_number_unsigned()) {
    const auto number = value.template get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    const auto signedNumber = static_cast<int64_t>(number);
    if (signedNumber < low || signedNumber > high) return std::nullopt;
    return signedNumber;
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.template get<int64_t>();
  if (number < low || number > high) return std::nullopt;
  return number;
}

}  // namespace sim
