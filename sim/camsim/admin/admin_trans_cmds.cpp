// trans_cmd_string.cgi cmds of the administration, light, siren and LED families:
//   9000 bound account (command 0)       4109 on-screen 12-hour clock (0 reads, 1 sets)
//   2108 light and siren modes (0 reads, 1 sets the mode named)
//   2109 siren stop ("siren=0")          2125 status LED (0 sets, 1 reads)
//   2131 keep-alive: answers "DevActiveTime"
// Modes live in the device's values, so a set is what the next read reports.
#include <string>

#include "trans_cmd_registry.h"

namespace camsim {
namespace {

// A stored mode ("0" until set).
std::string stored(const Device& device, const std::string& name) {
  for (const auto& [key, value] : device.paramValues())
    if (key == name) return value;
  for (const auto& [key, value] : device.statusValues())
    if (key == name) return value;
  return "0";
}

bool isDigitText(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

void boundAccount(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  if (request.param("command") != "0" || request.param("userid").empty()) {
    answer.result = "-1";
    return;
  }
  ctx.device.setValue("bound_userid", request.param("userid"));
  ctx.device.setValue("bound_area", request.param("area"));
}

void clockMode(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  if (request.param("command") == "1") {
    if (!isDigitText(request.param("osd_12h_mode"))) {
      answer.result = "-1";
      return;
    }
    ctx.device.setValue("osd_12h_mode", request.param("osd_12h_mode"));
  }
  answer.values.emplace_back("osd_12h_mode", stored(ctx.device, "osd_12h_mode"));
}

constexpr const char* kModeNames[] = {"lightMode", "sirenMode", "alarmLedMode"};

void lightSirenModes(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  if (request.param("command") == "1") {
    bool named = false;
    for (const char* name : kModeNames) {
      if (!request.has(name)) continue;
      if (!isDigitText(request.param(name))) {
        answer.result = "-1";
        return;
      }
      ctx.device.setValue(name, request.param(name));
      named = true;
    }
    if (!named) {
      answer.result = "-1";
      return;
    }
  }
  for (const char* name : kModeNames) answer.values.emplace_back(name, stored(ctx.device, name));
}

void sirenStop(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  if (request.param("siren") != "0") {
    answer.result = "-1";
    return;
  }
  ctx.device.setValue("siren_sounding", "0");
}

void statusLed(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  if (request.param("command") == "0") {
    const std::string value = request.param("hide_led_disable");
    if (value != "0" && value != "1") {
      answer.result = "-1";
      return;
    }
    ctx.device.setValue("hide_led_disable", value);
  }
  answer.values.emplace_back("hide_led_disable", stored(ctx.device, "hide_led_disable"));
}

void keepAlive(FamilyContext&, const Request& request, TransCmdAnswer& answer) {
  const std::string time = request.param("DevActiveTime");
  answer.values.emplace_back("DevActiveTime", isDigitText(time) ? time : "10");
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerAdminTransCmds) {
  registerTransCmd("9000", boundAccount);
  registerTransCmd("4109", clockMode);
  registerTransCmd("2108", lightSirenModes);
  registerTransCmd("2109", sirenStop);
  registerTransCmd("2125", statusLed);
  registerTransCmd("2131", keepAlive);
}

}  // namespace camsim
