/*
 * Converts dates to and from text: a zero-padded eight-digit form that can be parsed back, and
 * unpadded forms joined by dashes or commas for keys and queries.
 */
#include "core/day_text.h"

#include <algorithm>
#include <cstdio>

namespace core {

std::string dayText(const QDate& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", day.year(), day.month(), day.day());
  return text;
}

bool isDayText(std::string_view text) {
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<QDate> dateOfDayText(std::string_view text) {
  if (!isDayText(text)) return std::nullopt;
  const auto number = [&text](size_t at, size_t length) {
    int value = 0;
    // For 20240305, number(4, 2) reads 0 then 3 and gives month 3.
    for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const QDate date(number(0, 4), number(4, 2), number(6, 2));
  // Eight digits may still name no day: 20230230 passes isDayText but yields none here.
  return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::string unpaddedDay(const QDate& day) {
  return std::to_string(day.year()) + "-" + std::to_string(day.month()) + "-" + std::to_string(day.day());
}

std::string dayKey(std::string_view id, const QDate& day) { return std::string(id) + "-" + unpaddedDay(day); }

std::string recordMonthQuery(const QDate& day) {
  return std::to_string(day.year()) + "," + std::to_string(day.month());
}

// 5 March 2024 gives 2024,3,5.
std::string recordDayQuery(const QDate& day) { return recordMonthQuery(day) + "," + std::to_string(day.day()); }

}  // namespace core
