// NVR time-zone codes: 720 plus the zone's offset from UTC in minutes, east positive
// (UTC-12:00 is 0, UTC+08:00 is 1200), and the table of zones the NVR settings offer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace device {

struct NvrTimeZone {
  std::string_view name;
  int code;
};

inline constexpr int kNvrUtcCode = 720;

// The zones in the order the settings page lists them.
const std::array<NvrTimeZone, 34>& nvrTimezoneList();

// The code of a heart reply's "timezone" (seconds west of UTC: UTC+08:00 is -28800):
// 720 - round(seconds / 60), halves away from zero. None when it does not fit an int.
std::optional<int> nvrZoneCodeFromHeartSeconds(int64_t secondsWest);

// The code of an offset in seconds east of UTC: 720 + round(seconds / 60).
int nvrZoneCodeFromOffsetSeconds(int64_t secondsEast);

// The computer's own zone as a code, at this moment.
int localNvrZoneCode();

}  // namespace device
