#include "device/records/record_time.h"

#include <cstdio>
#include <cstdlib>

namespace device {
namespace {

std::string fourDigits(int64_t year) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%04lld", year < 0 ? "-" : "", static_cast<long long>(std::llabs(year)));
  return text;
}

std::string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

CivilTime civilFromUtcSeconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to a proleptic Gregorian date.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  CivilTime time;
  time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  time.year = yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0);
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest % 3600 / 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

std::string dateTimeString(const CivilTime& time) {
  return dateString(time) + twoDigits(time.hour) + twoDigits(time.minute) + twoDigits(time.second);
}

std::string dateString(const CivilTime& time) {
  return fourDigits(time.year) + twoDigits(time.month) + twoDigits(time.day);
}

}  // namespace device
