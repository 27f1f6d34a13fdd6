#include "page_share/page_share_time.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <cstdio>

namespace page_share {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int64_t kMaxTimeEpochMs = 8'640'000'000'000'000;

int64_t floorDivTime(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}

// Reads ASCII digits of `text` from `at`; exactly `count` of them.
std::optional<int> timeDigits(std::string_view text, std::size_t& at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool takeTimeChar(std::string_view text, std::size_t& at, char c) {
  if (at < text.size() && text[at] == c) {
    ++at;
    return true;
  }
  return false;
}

}  // namespace

std::string formatPageShareTime(PageShareTime time) {
  const int64_t us = time.time_since_epoch().count();
  const int64_t ms = floorDivTime(us, 1000);
  const int micro = static_cast<int>(us - ms * 1000);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
  const QDate date = local.date();
  const QTime clock = local.time();
  char buffer[64];
  const int year = date.year();
  if (year >= 0 && year <= 9999) {
    std::snprintf(buffer, sizeof buffer, "%04d", year);
  } else {
    std::snprintf(buffer, sizeof buffer, "%c%06d", year < 0 ? '-' : '+', year < 0 ? -year : year);
  }
  std::string text = buffer;
  std::snprintf(buffer, sizeof buffer, "-%02d-%02dT%02d:%02d:%02d.%03d", date.month(), date.day(), clock.hour(),
                clock.minute(), clock.second(), clock.msec());
  text += buffer;
  if (micro != 0) {
    std::snprintf(buffer, sizeof buffer, "%03d", micro);
    text += buffer;
  }
  return text;
}

std::optional<PageShareTime> parsePageShareTime(std::string_view text) {
  std::size_t at = 0;
  int year = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    const bool negative = text[0] == '-';
    ++at;
    const auto six = timeDigits(text, at, 6);
    if (!six) return std::nullopt;
    year = negative ? -*six : *six;
  } else {
    const auto four = timeDigits(text, at, 4);
    if (!four) return std::nullopt;
    year = *four;
  }
  const bool extended = takeTimeChar(text, at, '-');
  const auto month = timeDigits(text, at, 2);
  if (!month || (extended && !takeTimeChar(text, at, '-'))) return std::nullopt;
  const auto day = timeDigits(text, at, 2);
  if (!day) return std::nullopt;

  int hour = 0;
  int minute = 0;
  int second = 0;
  int64_t micro = 0;
  std::optional<int> offsetMinutes;
  if (at < text.size()) {
    const char separator = text[at];
    if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;
    ++at;
    const auto h = timeDigits(text, at, 2);
    if (!h) return std::nullopt;
    hour = *h;
    const auto timeField = [&](int& out) {
      const std::size_t before = at;
      const bool colon = takeTimeChar(text, at, ':');
      const auto value = timeDigits(text, at, 2);
      if (!value) {
        at = before;
        return !colon;
      }
      out = *value;
      return true;
    };
    if (!timeField(minute)) return std::nullopt;
    if (!timeField(second)) return std::nullopt;
    if (takeTimeChar(text, at, '.') || takeTimeChar(text, at, ',')) {
      std::size_t count = 0;
      int64_t scale = 100000;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (count < 6) {
          micro += (text[at] - '0') * scale;
          scale /= 10;
        }
        ++count;
        ++at;
      }
      if (count == 0 || count > 9) return std::nullopt;
    }
    if (takeTimeChar(text, at, 'Z') || takeTimeChar(text, at, 'z')) {
      offsetMinutes = 0;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      const int sign = text[at] == '-' ? -1 : 1;
      ++at;
      const auto offsetHours = timeDigits(text, at, 2);
      if (!offsetHours || *offsetHours > 23) return std::nullopt;
      takeTimeChar(text, at, ':');
      int offsetMinute = 0;
      if (at < text.size()) {
        const auto m = timeDigits(text, at, 2);
        if (!m || *m > 59) return std::nullopt;
        offsetMinute = *m;
      }
      offsetMinutes = sign * (*offsetHours * 60 + offsetMinute);
    }
    if (at != text.size()) return std::nullopt;
  }
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const QDate date(year, *month, *day);
  if (!date.isValid()) return std::nullopt;
  const QTime clock(hour, minute, second);
  const QDateTime moment = offsetMinutes ? QDateTime(date, clock, QTimeZone(*offsetMinutes * 60))
                                         : QDateTime(date, clock, Qt::LocalTime);
  if (!moment.isValid()) return std::nullopt;
  const auto time = pageShareTimeFromEpochMs(moment.toMSecsSinceEpoch());
  if (!time) return std::nullopt;
  return *time + microseconds(micro);
}

std::optional<PageShareTime> pageShareTimeFromEpochMs(int64_t ms) {
  if (ms > kMaxTimeEpochMs || ms < -kMaxTimeEpochMs) return std::nullopt;
  return PageShareTime(std::chrono::duration_cast<microseconds>(milliseconds(ms)));
}

int64_t pageShareTimeToEpochMs(PageShareTime time) { return floorDivTime(time.time_since_epoch().count(), 1000); }

}  // namespace page_share
