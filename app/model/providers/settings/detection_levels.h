// The conversions between the sensitivity levels the pages show and the values the
// devices take, for motion and human detection.
#pragma once

#include <cstdint>
#include <optional>

namespace model::settings {

// What a motion writer sends: armed and the device's sensitivity.
struct MotionSetting {
  bool armed;
  int64_t sensitivity;
};

// Level 1 high, 2 middle, 3 low -> device 9, 5, 1; 0 switches detection off with 5;
// every other (or no) level is armed with 5.
constexpr MotionSetting motionSettingOfLevel(std::optional<int64_t> level) {
  if (!level) return {true, 5};
  switch (*level) {
    case 1: return {true, 9};
    case 2: return {true, 5};
    case 3: return {true, 1};
    case 0: return {false, 5};
    default: return {true, 5};
  }
}

// The alarm push writer's table: as above, but 0 sends 0 with detection off and any
// other level armed with 0.
constexpr MotionSetting alarmPushSettingOfLevel(std::optional<int64_t> level) {
  if (!level) return {true, 0};
  switch (*level) {
    case 1: return {true, 9};
    case 2: return {true, 5};
    case 3: return {true, 1};
    case 0: return {false, 0};
    default: return {true, 0};
  }
}

// Device 9, 5, 1 -> level 1, 2, 3; another number is the level unchanged; none gives 0.
constexpr int64_t motionLevelOfSensitivity(std::optional<int64_t> sensitivity) {
  if (!sensitivity) return 0;
  switch (*sensitivity) {
    case 9: return 1;
    case 5: return 2;
    case 1: return 3;
    default: return *sensitivity;
  }
}

// Human sensitivity: device and page differ by exchanging 1 and 3.
constexpr int64_t humanLevelSwapped(int64_t value) { return value == 1 ? 3 : value == 3 ? 1 : value; }

}  // namespace model::settings
