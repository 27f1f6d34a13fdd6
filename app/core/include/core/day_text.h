// The texts a day is written as: the eight-digit day text of record folders and
// recording-day lists ("20240305"), the unpadded year-month-day of day keys
// ("2024-3-5", as "<id>-2024-3-5"), and the record queries of a month or a day
// ("2024,3", "2024,3,5").
#pragma once

#include <QDate>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Year padded to four digits, month and day to two, all with "0".
std::string dayText(const QDate& day);
// The date of an eight-digit day text; none for another length, a character that is
// no digit, or a date that does not exist.
std::optional<QDate> dateOfDayText(std::string_view text);
// True for exactly eight ASCII digits.
bool isDayText(std::string_view text);

// Year, month and day in decimal without leading zeros, joined by "-".
std::string unpaddedDay(const QDate& day);
// id + "-" + unpaddedDay(day): the per-device key of one day.
std::string dayKey(std::string_view id, const QDate& day);

// "year,month" and "year,month,day" in decimal without leading zeros.
std::string recordMonthQuery(const QDate& day);
std::string recordDayQuery(const QDate& day);

}  // namespace core
