/*
 * Holds the calculations behind the NVR operations, without sending or storing anything. The move
 * functions look up one table by the enum's number. planChannels walks the channels in order and
 * carries the camera's state from one to the next, and groupHeads reduces its groups to one
 * channel per camera.
 */
#include "model/providers/device/nvr_relay_rules.h"

#include <array>
#include <cmath>
#include <string_view>

namespace model::nvr_relay {

namespace nvr_relay_rules_impl {

struct MoveRow {
  std::string_view name;
  std::optional<PtzMove> move;
};

constexpr PtzMove kStop{0, 0};

// By the position of MotorDirection.
constexpr std::array<MoveRow, 17> kMoves{{
    {"startUp", PtzMove{1, 0}},
    {"startDown", PtzMove{2, 0}},
    {"stopUp", kStop},
    {"stopDown", kStop},
    {"vertical", PtzMove{7, 2}},
    {"stopVertical", kStop},
    {"startLeft", PtzMove{3, 0}},
    {"startRight", PtzMove{4, 0}},
    {"stopLeft", kStop},
    {"stopRight", kStop},
    {"horizontal", PtzMove{7, 1}},
    {"stopHorizontal", kStop},
    {"startCircleLoop", PtzMove{13, 0}},
    {"startUpAndDownLoop", std::nullopt},
    {"startPolylineLoop", std::nullopt},
    {"startPresetCruise", PtzMove{7, 3}},
    {"stopPresetCruise", kStop},
}};

// A negative number becomes a huge size_t, so one comparison catches values on both sides of the
// table. The table order must follow the enum, as the names are not compared.
const MoveRow* rowOf(MotorDirection direction) {
  const auto at = static_cast<size_t>(static_cast<int>(direction));
  return at < kMoves.size() ? &kMoves[at] : nullptr;
}

// Halves away from zero.
int64_t roundedMinutes(int64_t seconds) { return static_cast<int64_t>(std::llround(static_cast<double>(seconds) / 60.0)); }

}  // namespace nvr_relay_rules_impl

using namespace nvr_relay_rules_impl;

// For example 18000 gives 720 - 300 = 420, and -28800 gives 720 + 480 = 1200.
int64_t normalisedTimeZone(int64_t value) {
  if (value >= 0 && value <= kZoneMax) return value;
  return kZoneUtc - roundedMinutes(value);
}

int64_t timeZoneOfOffset(int64_t offsetSeconds) { return roundedMinutes(offsetSeconds) + kZoneUtc; }

std::optional<PtzMove> ptzMoveOf(MotorDirection direction) {
  const MoveRow* row = rowOf(direction);
  return row ? row->move : std::nullopt;
}

std::string directionText(MotorDirection direction) {
  const MoveRow* row = rowOf(direction);
  return "MotorDirection." + std::string(row ? row->name : std::string_view("unknown"));
}

ChannelPlan planChannels(const std::map<std::string, NvrListInfoModel>& infos, size_t channelCount) {
  ChannelPlan plan;
  int64_t left = 0;      // sensors of the current camera not yet given a channel
  int64_t groupStart = 0;
  std::string previousCamera;
  for (size_t i = 0; i < channelCount; ++i) {
    // Channels are looked up by their index as text, "0", "1" and so on; one without a record
    // counts as zero sensors.
    const auto found = infos.find(std::to_string(i));
    const NvrListInfoModel* info = found == infos.end() ? nullptr : &found->second;
    const int64_t sensors = info ? info->sensornum : 0;
    plan.noCamera.push_back(!info || info->ip.empty());

    int64_t sensor = 0;
    // A count of 2 or more starts a camera; a lower one continues it until its sensors are used
    // up. Counts 3, 0, 0, 1 give the sensors 0, 1, 2, 0: left goes 3, 2, 1 and the last channel
    // finds it at 1.
    if (i > 0 && sensors < 2) {
      if (left != 1) {
        sensor = plan.sensor.back() + 1;
        --left;
      }
    } else {
      left = std::max<int64_t>(sensors, 1);
    }
    plan.sensor.push_back(sensor);

    const std::string camera = info ? info->vuid : std::string();
    plan.id.push_back(camera.empty() ? std::nullopt : std::optional<std::string>(camera + "_"));
    plan.name.push_back(info ? std::optional<std::string>(info->name) : std::nullopt);
    // Only neighbours are compared: cameras A, A, B give groups 0, 0, 2. Neighbouring channels
    // without a camera id share a group too.
    if (camera == previousCamera) {
      plan.groups.push_back(groupStart);
    } else {
      groupStart = static_cast<int64_t>(i);
      plan.groups.push_back(groupStart);
    }
    previousCamera = camera;
  }
  return plan;
}

std::vector<int64_t> groupHeads(const std::vector<int64_t>& groups) {
  std::vector<int64_t> heads;
  for (size_t i = 0; i < groups.size(); ++i)
    if (i == 0 || groups[i] != groups[i - 1]) heads.push_back(groups[i]);
  return heads;
}

}  // namespace model::nvr_relay
