/*
 * Builds text in a fixed buffer and supplies the small string and calendar helpers the crash
 * report needs. The appending methods all end in the length form of Add, which checks the bounds
 * and keeps the NUL, so a full buffer cuts the text. Each returns the object so that calls can be
 * chained.
 */
#include "crash/crash_text.h"

namespace runner::crash {

void CrashText::Clear() {
  size_ = 0;
  truncated_ = false;
  if (capacity_ > 0) buffer_[0] = '\0';
}

CrashText& CrashText::Add(const char* text, std::size_t length) {
  if (!text) return *this;
  for (std::size_t i = 0; i < length; ++i) {
    // One byte stays reserved for the NUL: a capacity of 8 holds 7 characters, and a capacity of 0
    // stores nothing.
    if (size_ + 1 >= capacity_) {
      truncated_ = true;
      break;
    }
    buffer_[size_++] = text[i];
  }
  if (capacity_ > 0) buffer_[size_] = '\0';
  return *this;
}

CrashText& CrashText::Add(const char* text) { return text ? Add(text, TextLength(text)) : *this; }

CrashText& CrashText::AddChar(char c) { return Add(&c, 1); }

CrashText& CrashText::AddHex(std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Digits come out lowest first and are then added in reverse. The loop runs at least once, so 0
  // prints as "0"; 0x1A with 4 digits gives "001A".
  char reversed[16];
  int count = 0;
  do {
    reversed[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 && count < 16);
  for (int i = count; i < digits && i < 16; ++i) AddChar('0');
  while (count > 0) AddChar(reversed[--count]);
  return *this;
}

CrashText& CrashText::AddDec(std::int64_t value, int digits) {
  // Works on the magnitude as unsigned, so the most negative value prints too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (value < 0) AddChar('-');
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < 20);
  for (int i = count; i < digits && i < 20; ++i) AddChar('0');
  while (count > 0) AddChar(reversed[--count]);
  return *this;
}

CrashText& CrashText::EndLine() { return Add("\r\n", 2); }

CivilTime CivilTimeFromEpoch(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division rounds toward zero, so moments before 1970 need a borrow: -1 becomes day -1 with
  // 86399 seconds, 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to a proleptic Gregorian date (era arithmetic).
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Years here start on 1 March, which puts the leap day last. For epoch day 0, day_of_year is 306
  // and month_index 10, which becomes month 1, day 1, and the year goes up by one to 1970.
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  CivilTime time;
  time.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  time.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  time.year = static_cast<int>(year_of_era + era * 400 + (time.month <= 2 ? 1 : 0));
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest / 60 % 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

std::size_t TextLength(const char* text) {
  std::size_t length = 0;
  if (text) {
    while (text[length] != '\0') ++length;
  }
  return length;
}

// A text shorter than the prefix stops at its own NUL, which differs from the prefix character.
bool StartsWith(const char* text, const char* prefix) {
  for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// A null src counts as empty text and returns true.
bool CopyText(char* dst, std::size_t capacity, const char* src) {
  if (capacity == 0) return false;
  std::size_t i = 0;
  for (; src && src[i] != '\0'; ++i) {
    if (i + 1 >= capacity) {
      dst[i] = '\0';
      return false;
    }
    dst[i] = src[i];
  }
  dst[i] = '\0';
  return true;
}

}  // namespace runner::crash
