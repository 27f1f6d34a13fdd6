#include "cloud_api/app_joyinside/joy_ai_reading.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace cloud_api::joy {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// `count` digits at `at`, advancing it.
std::optional<int> digits(std::string_view text, size_t& at, size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool take(std::string_view text, size_t& at, char expected) {
  if (at < text.size() && text[at] == expected) {
    ++at;
    return true;
  }
  return false;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::string trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::optional<std::string> readText(const Json& value) {
  if (value.is_null() || value.is_discarded()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<int64_t> readInteger(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    // Outside this range (or NaN) there is no integer to take.
    if (!(number >= -9.2e18 && number <= 9.2e18)) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (!value.is_string()) return std::nullopt;
  std::string text = trimmed(value.get<std::string>());
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::optional<JoyAiDateTime> parseDateTime(std::string_view text) {
  JoyAiDateTime out;
  size_t at = 0;
  const auto year = digits(text, at, 4);
  if (!year || !take(text, at, '-')) return std::nullopt;
  const auto month = digits(text, at, 2);
  if (!month || !take(text, at, '-')) return std::nullopt;
  const auto day = digits(text, at, 2);
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
  out.year = *year;
  out.month = *month;
  out.day = *day;
  if (at == text.size()) return out;
  if (!take(text, at, 'T') && !take(text, at, 't') && !take(text, at, ' ')) return std::nullopt;
  const auto hour = digits(text, at, 2);
  if (!hour || !take(text, at, ':')) return std::nullopt;
  const auto minute = digits(text, at, 2);
  if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
  out.hour = *hour;
  out.minute = *minute;
  if (take(text, at, ':')) {
    const auto second = digits(text, at, 2);
    if (!second || *second > 59) return std::nullopt;
    out.second = *second;
    if (take(text, at, '.') || take(text, at, ',')) {
      size_t fraction = 0;
      int millis = 0;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (fraction < 3) millis = millis * 10 + (text[at] - '0');
        ++fraction;
        ++at;
      }
      if (fraction == 0) return std::nullopt;
      for (size_t i = fraction; i < 3; ++i) millis *= 10;
      out.millisecond = millis;
    }
  }
  if (at == text.size()) return out;
  if (take(text, at, 'Z') || take(text, at, 'z')) {
    out.offsetMinutes = 0;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    const auto hours = digits(text, at, 2);
    if (!hours) return std::nullopt;
    take(text, at, ':');
    const auto minutes = digits(text, at, 2);
    if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    out.offsetMinutes = sign * (*hours * 60 + *minutes);
  }
  return at == text.size() ? std::optional<JoyAiDateTime>(out) : std::nullopt;
}

std::optional<JoyAiDateTime> readDateTime(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return parseDateTime(value.get_ref<const std::string&>());
}

std::string JoyAiDateTime::toIsoString() const {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                millisecond);
  std::string out = text;
  if (offsetMinutes) {
    if (*offsetMinutes == 0) return out + "Z";
    const int total = std::abs(*offsetMinutes);
    std::snprintf(text, sizeof text, "%c%02d:%02d", *offsetMinutes < 0 ? '-' : '+', total / 60, total % 60);
    out += text;
  }
  return out;
}

const Json* memberOf(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(std::string(key));
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> textOf(const Json& object, std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    const Json* value = memberOf(object, key);
    if (!value) continue;
    if (auto text = readText(*value)) return text;
  }
  return std::nullopt;
}

std::optional<int64_t> integerOf(const Json& object, std::string_view key) {
  const Json* value = memberOf(object, key);
  return value ? readInteger(*value) : std::nullopt;
}

}  // namespace cloud_api::joy
