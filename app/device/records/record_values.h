// Reading values of device reply records: decimal whole numbers, one bad value logged
// without ending the fill, and the text form of a reply map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/reply_map.h"

namespace device {

// The decimal whole number of the text (an optional sign, digits; surrounding blanks
// allowed), or none when it is not one or does not fit.
std::optional<int64_t> parseWholeNumber(std::string_view text);
std::optional<int> parseInt(std::string_view text);
// parseInt of a value that may be absent; 0 when absent or not a number.
int wholeOrZero(const std::optional<std::string>& text);
// The count a reply gives under `key`, cut to what the reply can hold: each counted
// item takes at least one entry of the reply, so a device's count never makes a loop
// longer than the reply itself. 0 when absent, negative or not a number.
int countHeldBy(const ReplyMap& map, std::string_view key);

// The text of `key`, none when absent.
std::optional<std::string> textIn(const ReplyMap& map, std::string_view key);
// The value of `key` as a whole number; none when absent, and none with a log line
// naming `record` when present but not a whole number.
std::optional<int64_t> numberIn(const ReplyMap& map, std::string_view key, std::string_view record);
// numberIn with the value taken when the key is missing (a value that is not a
// number still gives none).
std::optional<int64_t> numberOr(const ReplyMap& map, std::string_view key, int64_t missing, std::string_view record);

// Logs that a reply value could not be read; the field keeps its default (or its
// previous value). The value is shortened for the log.
void logBadValue(std::string_view record, std::string_view key, std::string_view value);

// Logs that a list of a reply was cut to what a device can report.
void logCutList(std::string_view list, int reported, int kept);

// "{name: value, name: value}", the names in reply order.
std::string replyMapText(const ReplyMap& map);

}  // namespace device
