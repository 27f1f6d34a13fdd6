// Pan-tilt-zoom:
//   decoder_control.cgi        motor moves ("ptz_motion"), presets 0-4 kept (30+2i
//                              stores, 31+2i moves to a stored one, 62+i forgets);
//                              zoom commands (15-24, 84) answered 0x6019
//   set_sensor_preset.cgi      the sensor guard's preset (0-16)
//   trans_cmd 2160/0           the cruise line: with "sumPreset" kept, without it read
//   trans_cmd 2161/0           the presets of the line, "preset1".."preset5" (-1 unused)
//   trans_cmd 2017/10, 2017/6  the cruise plan (mark 781698) and the privacy plan
//                              (mark 212), 21 words and a switch each, kinds of the
//                              cmd 2017 plan store (detect/plan_store.h)
//   trans_cmd 2013/1           the privacy position ("posturn" 1 on, 3 off)
#include <string>

#include "control_state.h"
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

std::vector<Reply> decoderControl(FamilyContext& ctx, const Request& request) {
  const auto command = wholeNumber(request.param("command"));
  if (!command) return {};
  if (*command == 84 || (*command >= 15 && *command <= 24)) {
    ctx.device.setValue("ptz_zoom", std::to_string(*command) + ":" + request.param(*command == 84 ? "param" : "speed"));
    return {Reply::values(kReplyZoom, {{"result", "0"}})};
  }
  if (const char* motion = motionOf(*command)) {
    ctx.device.setValue("ptz_motion", motion);
  } else if (*command >= 30 && *command < 30 + 2 * kPresets) {
    const int64_t preset = (*command - 30) / 2;
    if (*command % 2 == 0) ctx.device.setValue(presetKey(preset), "1");
    else if (stored(ctx.device, presetKey(preset), "0") == "1") ctx.device.setValue("ptz_position", std::to_string(preset));
  } else if (*command >= 62 && *command < 62 + kPresets) {
    ctx.device.setValue(presetKey(*command - 62), "0");
  }
  return {};  // motor commands are not answered
}

std::vector<Reply> sensorPreset(FamilyContext& ctx, const Request& request) {
  const auto preset = numberParam(request, "presetid", 0, 16);
  const bool ok = preset && request.param("sensorid") == "255";
  if (ok) ctx.device.setValue("sensor_preset", std::to_string(*preset));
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
