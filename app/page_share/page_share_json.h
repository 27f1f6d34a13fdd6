// Exact-type reads of the page-share JSON records: a field is read only when it holds
// exactly the JSON type asked for (an integer is not a real, a boolean is not the text
// "true"); a missing field reads as none. Integers are 64-bit signed.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_util.h"

namespace page_share {

using Json = core::json::Json;
using OrderedJson = core::json::OrderedJson;

// Nesting depth allowed in page-share JSON from outside, checked before parsing.
inline constexpr int kMaxJsonDepth = 32;

namespace json_read {

std::optional<std::string> stringField(const Json& object, std::string_view key);
std::optional<int64_t> intField(const Json& object, std::string_view key);
std::optional<bool> boolField(const Json& object, std::string_view key);
// The member when it is an object; null otherwise.
const Json* objectField(const Json& object, std::string_view key);
// True only when the member is exactly the boolean true.
bool isExactlyTrue(const Json& object, std::string_view key);

// A field that may be null: `ok` false when it holds anything but null or a string; a
// missing field counts as null.
struct NullableString {
  bool ok = false;
  std::optional<std::string> value;
};
NullableString nullableStringField(const Json& object, std::string_view key);

}  // namespace json_read

// A text, or null when absent.
OrderedJson nullableText(const std::optional<std::string>& text);

// Outside JSON text: none when it is not JSON or nests deeper than kMaxJsonDepth.
std::optional<Json> parsePageShareJson(std::string_view text);

}  // namespace page_share
