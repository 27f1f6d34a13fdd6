// Reading outside JSON without exceptions: typed reads that fall back to a default
// when a key is missing or holds another type, numbers that arrive as text, parsing
// that reports errors as values, and dumping that never throws.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace core::json {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Parses `text`; none on malformed input, with the reason in `error` when given.
std::optional<Json> parse(std::string_view text, std::string* error = nullptr);
// The same, keeping the keys in the order they arrived.
std::optional<OrderedJson> parseOrdered(std::string_view text, std::string* error = nullptr);

// Whether the arrays and objects of the text nest at most `maxDepth` deep (one pass,
// strings skipped; the text need not be valid JSON). Parsing is recursive, so text
// from outside is checked before it is parsed.
bool depthWithin(std::string_view text, int maxDepth);
// parse() of outside text: none when it nests deeper than `maxDepth`.
std::optional<Json> parseBounded(std::string_view text, int maxDepth = 64);

// Compact (indent < 0) or indented text. Invalid UTF-8 in strings is replaced by
// U+FFFD instead of throwing.
std::string dump(const Json& value, int indent = -1);
std::string dump(const OrderedJson& value, int indent = -1);

// The member `key` of an object; null when `object` is not an object or lacks it.
const Json* member(const Json& object, std::string_view key);

// An integral number that fits int64_t, exactly: no float, text or bool.
std::optional<int64_t> exactInt(const Json& value);

// Conversions of one value. Integers: an integral number, a float with no fraction
// within range, or a decimal text ("42", " -7 "). Doubles: any number or a numeric
// text. Bools: true/false, the numbers 0 and 1, the texts "true"/"false"/"1"/"0".
// Strings: a string, or a number or bool written as text.
std::optional<int64_t> toInt(const Json& value);
std::optional<double> toDouble(const Json& value);
std::optional<bool> toBool(const Json& value);
std::optional<std::string> toString(const Json& value);

// `object[key]` converted as above, or `fallback`.
int64_t intOr(const Json& object, std::string_view key, int64_t fallback = 0);
double doubleOr(const Json& object, std::string_view key, double fallback = 0.0);
bool boolOr(const Json& object, std::string_view key, bool fallback = false);
std::string stringOr(const Json& object, std::string_view key, std::string fallback = {});

// `object[key]` as T when it holds exactly that JSON type (no conversion), or
// `fallback`. For arrays and objects use member().
template <typename T>
T valueOr(const Json& object, std::string_view key, T fallback) {
  const Json* value = member(object, key);
  if (!value) return fallback;
  try {
    if constexpr (std::is_same_v<T, bool>) {
      if (!value->is_boolean()) return fallback;
    } else if constexpr (std::is_integral_v<T>) {
      if (!value->is_number_integer()) return fallback;
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!value->is_number()) return fallback;
    } else if constexpr (std::is_convertible_v<T, std::string>) {
      if (!value->is_string()) return fallback;
    }
    return value->get<T>();
  } catch (const Json::exception&) {
    return fallback;
  }
}

}  // namespace core::json
