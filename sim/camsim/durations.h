// camsim's durations: what a device takes by itself (a restart, a format, a
// calibration, a wake-up), one line each with its real length (basedeps/durations.h).
// The fixture's top-level "durations" ({"name": milliseconds}) gives them other lengths
// for every device (the demo's tests: CORVANE_DEMO_DURATIONS); a device's own fixture
// member (in the comment) still wins for that device. docs/camsim.md, "Durations".
#pragma once

#include <chrono>

#include "basedeps/durations.h"

namespace camsim {

inline constexpr basedeps::NamedDuration kCamsimDurations[] = {
    // away after installing a firmware ("auto_download_file.cgi" "reboot_ms")
    {"firmwareRebootMs", std::chrono::milliseconds(2000)},
    // an NVR away after its upgrade ("upgrade_reboot_ms")
    {"nvrUpgradeRebootMs", std::chrono::milliseconds(1000)},
    // an NVR's disks formatting ("disk_format_ms")
    {"diskFormatMs", std::chrono::milliseconds(1500)},
    // the preset cruise at each preset ("decoder_control.cgi" "preset_cruise_visit_ms")
    {"presetCruiseVisitMs", std::chrono::milliseconds(10000)},
    // a pan-tilt calibration ("decoder_control.cgi" "calibration_ms")
    {"calibrationMs", std::chrono::milliseconds(33000)},
    // a battery camera woken by its node until it is online ("wake_delay_ms")
    {"wakeDelayMs", std::chrono::milliseconds(200)},
};

using CamsimDurations = basedeps::Durations<kCamsimDurations>;

}  // namespace camsim
