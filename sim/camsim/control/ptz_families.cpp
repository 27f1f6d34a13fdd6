// Pan-tilt-zoom:
//   decoder_control.cgi        motor moves 0-7 on the motor "channel" (0-2, 0 when
//                              absent) with "motor_speed" (1-10, 5 when absent) and
//                              "curr_binocular" (0 or 1) checked and kept with the
//                              motor's position (ptz_motion.h; a bad one is refused and
//                              logged), presets 0-4 kept (30+2i stores the position,
//                              31+2i moves to a stored one, 62+i forgets),
//                              reported in status as "preset_value" (bit 15-i);
//                              cruises 22/23 (presets), 26/27 (vertical), 28/29
//                              (horizontal) reported as "preset_cruise_status",
//                              "_v", "_h"; the preset cruise is one tour of the stored
//                              presets, the family's "preset_cruise_visit_ms" (10000)
//                              each, then 0 by itself; 25 calibrates: "center_status"
//                              1 for the family's "calibration_ms" (33000), then 0;
//                              zoom commands (15-24, 84) answered 0x6019
//   set_sensor_preset.cgi      the sensor guard's preset (0-16), reported as "watch_preset"
//   trans_cmd 2160/0           the cruise line: with "sumPreset" kept, without it read
//   trans_cmd 2161/0           the presets of the line, "preset1".."preset5" (-1 unused)
//   trans_cmd 2017/10, 2017/6  the cruise plan (mark 781698) and the privacy plan
//                              (mark 212), 21 words and a switch each, kinds of the
//                              cmd 2017 plan store (detect/plan_store.h)
//   trans_cmd 2013/1           the privacy position ("posturn" 1 on, 3 off)
#include <string>

#include "control_state.h"
#include "control/ptz_motion.h"
#include "control/ptz_state.h"
#include "detect/plan_store.h"
#include "family_registry.h"
#include "trans_cmd_registry.h"

namespace camsim::control {
namespace ptz {

constexpr uint32_t kReplyZoom = 0x6019;
constexpr int kPresets = 5;
constexpr int kLinePoints = 5;

const char* motionOf(int64_t command) {
  switch (command) {
    case 0: return "up";
    case 2: return "down";
    case 4: return "left";
    case 6: return "right";
    case 1: case 3: case 5: case 7: return "stopped";
    case 26: case 79: return "vertical patrol";
    case 28: return "horizontal patrol";
    case 78: return "polyline patrol";
    case 80: return "circle patrol";
    case 25: return "calibrating";
    default: return nullptr;
  }
}

std::string presetKey(int64_t preset) { return "ptz_preset" + std::to_string(preset); }


// Presets 0-4 as the device reports them: bit 15 - n of "preset_value".
void markPreset(Device& device, int64_t preset, bool set) {
  int64_t bits = wholeNumber(stored(device, "preset_value", "0")).value_or(0);
  const int64_t bit = int64_t{1} << (15 - preset);
  bits = set ? (bits | bit) : (bits & ~bit);
  device.setValue(presetKey(preset), set ? "1" : "0");
  device.setStatusValue("preset_value", std::to_string(bits));
}

// The number of stored presets.
int64_t storedPresets(const Device& device) {
  const int64_t bits = wholeNumber(stored(device, "preset_value", "0")).value_or(0);
  int64_t count = 0;
  for (int n = 0; n < kPresets; ++n) count += (bits >> (15 - n)) & 1;
  return count;
}

// The cruise and calibration states a command starts or ends; false for other commands.
bool applyRunState(Device& device, int64_t command) {
  const auto& settings = device.familySettings("decoder_control.cgi");
  if (command == 22) {
    // One tour: each stored preset is visited in turn, then the cruise ends.
    const int64_t visit = settings.value("preset_cruise_visit_ms", device.duration("presetCruiseVisitMs").count());
    device.setStatusValueFor("preset_cruise_status", "1", std::chrono::milliseconds(visit * storedPresets(device)), "0");
    return true;
  }
  struct Row {
    int64_t command;
    const char* status;
    const char* value;
  };
  static constexpr Row kRows[] = {
      {23, "preset_cruise_status", "0"},
      {26, "preset_cruise_status_v", "1"}, {27, "preset_cruise_status_v", "0"},
      {28, "preset_cruise_status_h", "1"}, {29, "preset_cruise_status_h", "0"},
  };
  for (const auto& row : kRows) {
    if (row.command != command) continue;
    device.setStatusValue(row.status, row.value);
    return true;
  }
  if (command != 25) return false;
  const int64_t ms = settings.value("calibration_ms", device.duration("calibrationMs").count());
  device.setStatusValueFor("center_status", "1", std::chrono::milliseconds(ms), "0");
  return true;
}

bool presetStored(const Device& device, int64_t preset) {
  const int64_t bits = wholeNumber(stored(device, "preset_value", "0")).value_or(0);
  return ((bits >> (15 - preset)) & 1) != 0;
}

// Moves 0-7: start (even) or stop (odd) of up, down, left and right on one motor. The
// arguments a move cannot take refuse it (nothing moves; logged).
void motorMove(Device& device, const Request& request, int64_t command) {
  const bool start = command % 2 == 0;
  const auto motor = request.has("channel") ? numberParam(request, "channel", 0, kPtzMotors - 1) : std::optional<int64_t>(0);
  if (!motor) return logPtzRefusal(device, "channel");
  if (!start) return stopPtzMove(device, static_cast<int>(*motor));
  const auto speed = request.has("motor_speed") ? numberParam(request, "motor_speed", 1, kPtzMaxSpeed)
                                                : std::optional<int64_t>(kPtzDefaultSpeed);
  if (!speed) return logPtzRefusal(device, "motor_speed");
  std::optional<int64_t> lens;
  if (request.has("curr_binocular")) {
    lens = numberParam(request, "curr_binocular", 0, 1);
    if (!lens) return logPtzRefusal(device, "curr_binocular");
  }
  static constexpr PtzDirection kDirections[] = {PtzDirection::up, PtzDirection::down, PtzDirection::left,
                                                  PtzDirection::right};
  startPtzMove(device, static_cast<int>(*motor), kDirections[command / 2], *speed, lens);
}

std::vector<Reply> decoderControl(FamilyContext& ctx, const Request& request) {
  const auto command = wholeNumber(request.param("command"));
  if (!command) return {};
  if (*command >= 0 && *command <= 7) motorMove(ctx.device, request, *command);
  // 22 and 23 are also the 4x zoom's levels 2 and 3: the preset cruise is kept and
  // the zoom answered, as either kind of camera would.
  const bool runState = applyRunState(ctx.device, *command);
  if (*command == 84 || (*command >= 15 && *command <= 24)) {
    ctx.device.setValue("ptz_zoom", std::to_string(*command) + ":" + request.param(*command == 84 ? "param" : "speed"));
    return {Reply::values(kReplyZoom, {{"result", "0"}})};
  }
  if (const char* motion = motionOf(*command)) ctx.device.setValue("ptz_motion", motion);
  if (runState) return {};
  if (*command >= 30 && *command < 30 + 2 * kPresets) {
    const int64_t preset = (*command - 30) / 2;
    if (*command % 2 == 0) {
      markPreset(ctx.device, preset, true);
      storePtzPreset(ctx.device, static_cast<int>(preset));
    } else if (presetStored(ctx.device, preset) && goToPtzPreset(ctx.device, static_cast<int>(preset))) {
      ctx.device.setValue("ptz_position", std::to_string(preset));
    }
  } else if (*command >= 62 && *command < 62 + kPresets) {
    markPreset(ctx.device, *command - 62, false);
  }
  return {};  // motor commands are not answered
}

std::vector<Reply> sensorPreset(FamilyContext& ctx, const Request& request) {
  const auto preset = numberParam(request, "presetid", 0, 16);
  const bool ok = preset && request.param("sensorid") == "255";
  if (ok) {
    ctx.device.setValue("sensor_preset", std::to_string(*preset));
    ctx.device.setStatusValue("watch_preset", std::to_string(*preset));
  }
  return {Reply::values(kReplyParams, {{"result", ok ? "0" : "-1"}})};
}

std::string pointKey(int k, const char* part) { return "cruise_preset" + std::to_string(k) + "_" + part; }

void cruiseLine(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  if (request.has("sumPreset")) {
    const auto sum = numberParam(request, "sumPreset", 0, kLinePoints);
    if (!sum) {
      answer.result = "-1";
      return;
    }
    for (int k = 1; k <= *sum; ++k) {
      const std::string name = "preset" + std::to_string(k);
      if (!numberParam(request, name + "_num", 0, kPresets - 1) || !numberParam(request, name + "_speed", 0, 255) ||
          !numberParam(request, name + "_stoptime", 0, 3600)) {
        answer.result = "-1";
        return;
      }
    }
    ctx.device.setValue("cruise_sumPreset", std::to_string(*sum));
    for (int k = 1; k <= *sum; ++k) {
      const std::string name = "preset" + std::to_string(k);
      ctx.device.setValue(pointKey(k, "num"), request.param(name + "_num"));
      ctx.device.setValue(pointKey(k, "speed"), request.param(name + "_speed"));
      ctx.device.setValue(pointKey(k, "stoptime"), request.param(name + "_stoptime"));
    }
    return;
  }
  const int sum = static_cast<int>(wholeNumber(stored(ctx.device, "cruise_sumPreset", "0")).value_or(0));
  answer.values.emplace_back("sumPreset", std::to_string(sum));
  for (int k = 1; k <= sum; ++k) {
    const std::string name = "preset" + std::to_string(k);
    answer.values.emplace_back(name + "_num", stored(ctx.device, pointKey(k, "num"), "0"));
    answer.values.emplace_back(name + "_speed", stored(ctx.device, pointKey(k, "speed"), "0"));
    answer.values.emplace_back(name + "_stoptime", stored(ctx.device, pointKey(k, "stoptime"), "0"));
  }
}

void cruisePoints(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  const int sum = static_cast<int>(wholeNumber(stored(ctx.device, "cruise_sumPreset", "0")).value_or(0));
  for (int k = 1; k <= kLinePoints; ++k)
    answer.values.emplace_back("preset" + std::to_string(k), k <= sum ? stored(ctx.device, pointKey(k, "num"), "-1") : "-1");
}

void privacyPosition(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string turn = request.param("posturn");
  if (turn != "1" && turn != "3") {
    answer.result = "-1";
    return;
  }
  ctx.device.setValue("posturn", turn);
  answer.values.emplace_back("posturn", turn);
}

}  // namespace ptz

// The NVR's "ipc_ptz" commands on a channel camera, kept as the camera would keep them:
// 1-4 start up, down, left, right on its motor at its own speed, 9 / 10 / 11 store / go
// to / delete preset `param` (1-5), 12 the watch position, 13 calibrates, 7 starts a
// cruise (param 1 horizontal, 2 vertical, 3 presets), 0 stops any move.
bool applyNvrPtz(Device& camera, int64_t command, int64_t param) {
  static constexpr PtzDirection kDirections[] = {PtzDirection::up, PtzDirection::down, PtzDirection::left,
                                                  PtzDirection::right};
  switch (command) {
    case 1:
    case 2:
    case 3:
    case 4:
      startPtzMove(camera, 0, kDirections[command - 1], kPtzDefaultSpeed, std::nullopt);
      return true;
    case 9:
    case 11:
      if (param < 1 || param > ptz::kPresets) return false;
      ptz::markPreset(camera, param - 1, command == 9);
      if (command == 9) storePtzPreset(camera, static_cast<int>(param - 1));
      return true;
    case 10:
      return param >= 1 && param <= ptz::kPresets && ptz::presetStored(camera, param - 1) &&
             goToPtzPreset(camera, static_cast<int>(param - 1));
    case 12:
      if (param < 0 || param > 16) return false;
      camera.setStatusValue("watch_preset", std::to_string(param));
      return true;
    case 13: return ptz::applyRunState(camera, 25);
    case 7: {
      static constexpr int64_t kCruiseStart[] = {0, 28, 26, 22};
      if (param < 1 || param > 3) return false;
      return ptz::applyRunState(camera, kCruiseStart[param]);
    }
    case 0:
      for (int64_t stop : {23, 27, 29}) ptz::applyRunState(camera, stop);
      stopPtzMove(camera, 0);
      return true;
    default: return true;
  }
}

CAMSIM_REGISTER_FAMILIES(registerPtzFamilies) {
  registerFamily("decoder_control.cgi", ptz::decoderControl);
  registerFamily("set_sensor_preset.cgi", ptz::sensorPreset);
  registerTransCmd("2160", "0", ptz::cruiseLine);
  registerTransCmd("2161", "0", ptz::cruisePoints);
  // The cruise and privacy plans are kinds of the cmd 2017 plan store, which also
  // answers their reads (command 11 with the mark and type 10 or 6).
  detect::addPlanKind({"781698", 10, {"preset_cruise_plan"}, {{"preset_cruise_plan_enable", "preset_cruise_plan_enable"}}});
  detect::addPlanKind({"212", 6, {"privacy_plan"}, {{"privacy_plan_enable", "privacy_plan_enable"}}});
  registerTransCmd("2017", "10", detect::writePlan);
  registerTransCmd("2017", "6", detect::writePlan);
  registerTransCmd("2013", "1", ptz::privacyPosition);
}

}  // namespace camsim::control
