// Times of the card recordings as their fields: a card name's digits are the device's
// local clock, and the day index counts seconds of that clock read as UTC, so the
// fields (not an instant) are what names and day texts are made of.
#pragma once

#include <cstdint>
#include <string>

namespace device {

struct CivilTime {
  int64_t year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const CivilTime&) const = default;
};

// The UTC fields of seconds since 1970-01-01 00:00:00.
CivilTime civilFromUtcSeconds(int64_t seconds);

// Year (four digits; a year below 1000 padded with zeros, a negative one with its sign
// before the padded magnitude), month, day, hour, minute, second: "20261217093005".
std::string dateTimeString(const CivilTime& time);
// Year, month and day: "20261217".
std::string dateString(const CivilTime& time);

}  // namespace device
