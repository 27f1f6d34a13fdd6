// Times of page-share records: an instant to the microsecond, written as local time in
// ISO-8601 extended form without a zone ("2024-05-01T09:30:00.250", and three more
// digits only when the microseconds are not zero), and read from ISO-8601 texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace page_share {

using PageShareTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// Local date and time: "yyyy-MM-ddTHH:mm:ss.mmm[uuu]". Years outside 0..9999 are written
// with a sign and six digits.
std::string formatPageShareTime(PageShareTime time);

// An ISO-8601 date and time: the date as yyyy-MM-dd or yyyyMMdd (or a signed six-digit
// year), then optionally "T" (or a blank) and the time as HH, HH:mm or HH:mm:ss with up to
// nine fraction digits (the first six count), then optionally "Z" or an offset ±HH[:mm] /
// ±HHmm. Without a zone the text is local time. None for anything else or a field out of
// range.
std::optional<PageShareTime> parsePageShareTime(std::string_view text);

// Milliseconds since the Unix epoch as a time; none outside ±8.64e15 ms (±100,000,000
// days), the range the records' times are kept in.
std::optional<PageShareTime> pageShareTimeFromEpochMs(int64_t ms);
// Whole milliseconds since the epoch, rounded down.
int64_t pageShareTimeToEpochMs(PageShareTime time);

}  // namespace page_share
