// Alarm and detection settings:
//   set_alarm.cgi (0x600C): every value a whole number, else "-1"; "motion_armed",
//     "motion_sensitivity" and "CloudVideoDuration" become get_params'
//     "alarm_motion_armed", "alarm_motion_sensitivity" and "CloudVideoDuration"
//   2106 command 3 reads, 4 writes "humanDetection", "DistanceAdjust",
//     "HumanoidDetection" (the shared key store of cmd 2106: other families add
//     their keys of commands 3 and 4 from their own files with addTransCmdStoreKeys)
//   2106 command 8 reads "pirPushSwitch", "pirPushSwitchVideo" and, when the device
//     has them, "CloudVideoDuration" and "autoRecordMode"; command 9 sets them
//   2126 command 0 sets, 1 reads (both report) the human framing switch "bHumanoidFrame", the
//     follow zoom "humanoid_zoom" and the human sensitivity "sensitive"; the two switches
//     take 0 or 1, each only on a camera whose status has its flag ("support_humanoidFrame",
//     "support_humanoid_zoom") at "1"; a refused set keeps nothing
#include <string>
#include <vector>

#include "detect_support.h"

namespace camsim::detect {
namespace {

constexpr uint32_t kReplySetAlarm = 0x600C;

struct ParamName {
  const char* request;
  const char* stored;
};
constexpr ParamName kMotionParams[] = {
    {"motion_armed", "alarm_motion_armed"},
    {"motion_sensitivity", "alarm_motion_sensitivity"},
    {"CloudVideoDuration", "CloudVideoDuration"},
};

std::vector<Reply> setAlarm(FamilyContext& ctx, const Request& request) {
  for (const auto& [name, value] : request.params)
    if (!isWholeNumber(value)) return {Reply::values(kReplySetAlarm, {{"result", "-1"}})};
  for (const auto& [name, value] : request.params) {
    bool motion = false;
    for (const ParamName& param : kMotionParams)
      if (name == param.request) {
        ctx.device.setValue(param.stored, value);
        motion = true;
      }
    if (!motion) ctx.device.setFamilyValue("alarm/" + name, value);
  }
  return {Reply::values(kReplySetAlarm, {{"result", "0"}})};
}

const std::vector<std::string> kPushNames = {"pirPushSwitch", "pirPushSwitchVideo", "CloudVideoDuration",
                                             "autoRecordMode"};

void readPush(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  answer.values.emplace_back("pirPushSwitch", paramValue(ctx.device, "pirPushSwitch").value_or("1"));
  answer.values.emplace_back("pirPushSwitchVideo", paramValue(ctx.device, "pirPushSwitchVideo").value_or("1"));
  for (const char* optional : {"CloudVideoDuration", "autoRecordMode"})
    if (const auto value = paramValue(ctx.device, optional)) answer.values.emplace_back(optional, *value);
}

void writePush(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  for (const char* name : {"pirPushSwitch", "pirPushSwitchVideo"}) {
    const std::string value = request.param(name);
    if (value != "0" && value != "1") {
      answer.result = "-1";
      return;
    }
  }
  for (const auto& name : kPushNames)
    if (request.has(name) && !isWholeNumber(request.param(name))) {
      answer.result = "-1";
      return;
    }
  for (const auto& name : kPushNames)
    if (request.has(name)) ctx.device.setValue(name, request.param(name));
}

const std::vector<std::string> kHumanNames = {"bHumanoidFrame", "humanoid_zoom", "sensitive"};

// The two switches of cmd 2126 and the status flag each needs.
constexpr std::pair<const char*, const char*> kHumanSwitches[] = {
    {"bHumanoidFrame", "support_humanoidFrame"},
    {"humanoid_zoom", "support_humanoid_zoom"},
};

bool humanSwitchesValid(const FamilyContext& ctx, const Request& request) {
  for (const auto& [name, flag] : kHumanSwitches) {
    if (!request.has(name)) continue;
    const std::string value = request.param(name);
    if ((value != "0" && value != "1") || statusValue(ctx.device, flag) != "1") return false;
  }
  return true;
}

void humanSettings(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string command = request.param("command");
  if ((command != "0" && command != "1") || (command == "0" && !humanSwitchesValid(ctx, request)) ||
      (command == "0" && !storeNumbers(ctx, request, kHumanNames, answer, "human/"))) {
    answer.result = "-1";
    return;
  }
  for (const auto& name : kHumanNames)
    answer.values.emplace_back(name, ctx.device.familyValue("human/" + name).value_or("0"));
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerAlarmFamilies) {
  registerFamily("set_alarm.cgi", setAlarm);
  addTransCmdStoreKeys("2106", "3", "4", {{"humanDetection", "0"}, {"DistanceAdjust", "0"}, {"HumanoidDetection", "0"}});
  registerTransCmd("2106", "8", readPush);
  registerTransCmd("2106", "9", writePush);
  registerTransCmd("2126", humanSettings);
}

}  // namespace camsim::detect
