#include "device/nvr/nvr_time_zone.h"

#include <ctime>
#include <limits>

namespace device {
namespace {

// The left column of the settings page first, then the right one.
constexpr std::array<NvrTimeZone, 34> kTimezoneList{{
    {"Europe/London", 720},
    {"Europe/Tirane", 780},
    {"Africa/Bujumbura", 840},
    {"Africa/Addis_Ababa", 900},
    {"Asia/Tehran", 930},
    {"Asia/Muscat", 960},
    {"Asia/Kabul", 990},
    {"Asia/Dushanbe", 1020},
    {"Asia/Calcutta", 1050},
    {"Asia/Katmandu", 1065},
    {"Asia/Thimphu", 1080},
    {"Asia/Rangoon", 1110},
    {"Indian/Christmas", 1140},
    {"Asia/Shanghai", 1200},
    {"Asia/Tokyo", 1260},
    {"Australia/Darwin", 1290},
    {"Australia/Lindeman", 1320},
    {"Asia/Magadan", 1380},
    {"Pacific/Funafuti", 1440},
    {"Pacific/Tongatapu", 1500},
    {"Pacific/Kwajalein", 0},
    {"Pacific/Midway", 60},
    {"Pacific/Tahiti", 120},
    {"America/Anchorage", 180},
    {"America/Whitehorse", 240},
    {"America/Edmonton", 300},
    {"America/Belize", 360},
    {"America/Bogota", 420},
    {"America/Caracas", 450},
    {"America/Halifax", 480},
    {"Canada/Newfoundland", 510},
    {"America/Argentina/Jujuy", 540},
    {"Atlantic/South_Georgia", 600},
    {"Atlantic/Cape_Verde", 660},
}};

// seconds / 60 rounded to the nearest minute, halves away from zero.
int64_t roundedMinutes(int64_t seconds) {
  const int64_t whole = seconds / 60;
  const int64_t rest = seconds % 60;  // same sign as seconds
  if (rest >= 30) return whole + 1;
  if (rest <= -30) return whole - 1;
  return whole;
}

}  // namespace

const std::array<NvrTimeZone, 34>& nvrTimezoneList() { return kTimezoneList; }

std::optional<int> nvrZoneCodeFromHeartSeconds(int64_t secondsWest) {
  const int64_t code = kNvrUtcCode - roundedMinutes(secondsWest);
  if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(code);
}

int nvrZoneCodeFromOffsetSeconds(int64_t secondsEast) {
  return static_cast<int>(kNvrUtcCode + roundedMinutes(secondsEast));
}

int localNvrZoneCode() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return kNvrUtcCode;
  return nvrZoneCodeFromOffsetSeconds(local.tm_gmtoff);
}

}  // namespace device
