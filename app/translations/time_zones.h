// The time zones offered by the device time-zone settings and the NVR time-zone
// commands, in display order. Each identifier is a translation key whose value is the
// zone's display name as a list of places.
#pragma once

#include <array>
#include <string_view>

namespace shell {

inline constexpr std::array<std::string_view, 34> kTimeZoneKeys{
    "Europe/London",
    "Europe/Tirane",
    "Africa/Bujumbura",
    "Africa/Addis_Ababa",
    "Asia/Tehran",
    "Asia/Muscat",
    "Asia/Kabul",
    "Asia/Dushanbe",
    "Asia/Calcutta",
    "Asia/Katmandu",
    "Asia/Thimphu",
    "Asia/Rangoon",
    "Indian/Christmas",
    "Asia/Shanghai",
    "Asia/Tokyo",
    "Australia/Darwin",
    "Australia/Lindeman",
    "Asia/Magadan",
    "Pacific/Funafuti",
    "Pacific/Tongatapu",
    "Pacific/Kwajalein",
    "Pacific/Midway",
    "Pacific/Tahiti",
    "America/Anchorage",
    "America/Whitehorse",
    "America/Edmonton",
    "America/Belize",
    "America/Bogota",
    "America/Caracas",
    "America/Halifax",
    "Canada/Newfoundland",
    "America/Argentina/Jujuy",
    "Atlantic/South_Georgia",
    "Atlantic/Cape_Verde",
};

}  // namespace shell
