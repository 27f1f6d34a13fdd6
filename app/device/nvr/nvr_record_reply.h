// The readers of an NVR's recording query replies: the month's bit mask of days with
// recordings ("pb_month") and the segments of one day ("pb_day"), which the NVR sends
// over several replies and ends with one without "seg". Each reply is JSON of bounded
// depth; a day keeps at most kMaxNvrDaySegments segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace device {

// One recording segment of an NVR day: [1] event mask, [2]-[7] start year, month,
// day, hour, minute, second, [8]-[13] the end's; [0] unused.
using NvrRecordSegment = std::vector<int64_t>;

inline constexpr size_t kMaxNvrDaySegments = 20000;

// The reply's JSON object; none for empty bytes, bad JSON, too deep a nesting or a
// value that is not an object.
std::optional<nlohmann::json> nvrReplyObject(const std::vector<uint8_t>& data);

// The month's day mask of a "pb_month" reply; -1 when it holds none.
int64_t nvrMonthDays(const std::vector<uint8_t>& data);

// Appends the well-formed segments of one "pb_day" reply (up to the day's bound);
// true when the reply ends the day.
bool appendNvrDaySegments(const std::vector<uint8_t>& data, std::vector<NvrRecordSegment>& segments);

}  // namespace device
