// Reading the date and time texts the stores keep (expiry dates, cloud history
// starts, service windows). All in local time.
#pragma once

#include <QDateTime>
#include <QTime>
#include <optional>
#include <string_view>

namespace stores {

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss[.zzz]" (local time unless
// a zone is given); none for anything else.
std::optional<QDateTime> parseDateTimeText(std::string_view text);

// "HH:mm" or "HH:mm:ss"; none for anything else.
std::optional<QTime> parseTimeOfDay(std::string_view text);

// Whole calendar days from `from` to `to`, truncated toward zero (negative when `to` is
// earlier): a day runs from a local time to the same time the next day, 23 or 25 hours
// across a change of the zone's offset.
int64_t wholeDaysBetween(const QDateTime& from, const QDateTime& to);

}  // namespace stores
