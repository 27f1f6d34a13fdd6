// The NVR relay's fixed rules: its time-zone value (minutes east of UTC plus 720),
// the pan-tilt moves an NVR channel takes, and how the channel list becomes channel
// models (which sensor of a multi-sensor camera a channel shows, the camera id, and
// the groups of channels that share one camera).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/interface/provider_types.h"
#include "model/view_model/device_field_types.h"

namespace model::nvr_relay {

inline constexpr int64_t kZoneMax = 1500;
inline constexpr int64_t kZoneUtc = 720;

// A value from 0 to 1500 is an NVR zone already; anything else is seconds west of UTC
// (a camera's "tz") and becomes 720 - round(value / 60).
int64_t normalisedTimeZone(int64_t value);
// The zone of a UTC offset in seconds east: round(offset / 60) + 720, halves away from zero.
int64_t timeZoneOfOffset(int64_t offsetSeconds);

// The NVR PTZ command and parameter of a move; none for the loops an NVR channel
// cannot run (up-and-down and polyline).
struct PtzMove {
  int64_t command = 0;
  int64_t param = 0;
};
std::optional<PtzMove> ptzMoveOf(MotorDirection direction);
// "MotorDirection." and the value's name.
std::string directionText(MotorDirection direction);

// What the channel list gives each channel model, position i for channel i.
struct ChannelPlan {
  std::vector<int64_t> sensor;                 // chnCurrentSensor
  std::vector<std::optional<std::string>> id;  // camera id + "_", none: keep the model's id
  std::vector<std::optional<std::string>> name;
  std::vector<bool> noCamera;                  // absent or without an address: state none
  std::vector<int64_t> groups;                 // per channel, the first channel of its camera
};
ChannelPlan planChannels(const std::map<std::string, NvrListInfoModel>& infos, size_t channelCount);
// The channels whose group differs from the one before (the first channel of each camera).
std::vector<int64_t> groupHeads(const std::vector<int64_t>& groups);

}  // namespace model::nvr_relay
