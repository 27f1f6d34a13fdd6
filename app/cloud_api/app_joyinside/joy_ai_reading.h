// The reading rules the AI-agent client applies to the service's JSON: texts,
// integers and date-times read leniently, absent where nothing usable is there. Pure
// functions (no Qt, no logging): the fuzz target runs them on arbitrary answers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "cloud_api/http/http_types.h"

namespace cloud_api::joy {

using Json = http::Json;

// A date and time as the service writes it (ISO 8601; date and time may be parted by
// a blank). The offset is present when the text named one ("Z" is 0).
struct JoyAiDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  std::optional<int> offsetMinutes;
  bool operator==(const JoyAiDateTime&) const = default;
  // "YYYY-MM-DDTHH:MM:SS.mmm", then "Z" or "+HH:MM" when an offset is known.
  std::string toIsoString() const;
};

// A text unchanged, a number or flag by its decimal or literal text, a list or map by
// its JSON text; null or absent: none.
std::optional<std::string> readText(const Json& value);
// An integer unchanged, another number truncated, a text of a decimal integer; else none.
std::optional<int64_t> readInteger(const Json& value);
// A text in ISO 8601 form; else none.
std::optional<JoyAiDateTime> readDateTime(const Json& value);
std::optional<JoyAiDateTime> parseDateTime(std::string_view text);

// The member of an object (null when `object` is not one or lacks the key).
const Json* memberOf(const Json& object, std::string_view key);
// The first of `keys` whose value reads as present.
std::optional<std::string> textOf(const Json& object, std::initializer_list<std::string_view> keys);
std::optional<int64_t> integerOf(const Json& object, std::string_view key);

std::string trimmed(std::string_view text);

}  // namespace cloud_api::joy
