// Special cameras:
//   get_feeder_param.cgi (0x6201)  a feeder's child lock, LED and do-not-disturb
//                                  periods: families."get_feeder_param.cgi".values
//                                  when given, else the kept values
//   trans_cmd 4148/action 0         the AI companion: greet_mode, subtype_mode, language
//   trans_cmd 4120/3-6              baby care: cry (3 sets, 4 reads) and noise (5, 6)
//                                   detection, each switch_flag (0, 1), sensitivity (0-2)
//                                   and interval (0-3600 s), all three in every set; a
//                                   camera whose status has no "bm1_support" 1 refuses
#include <algorithm>
#include <string>

#include "control_state.h"
#include "family_registry.h"
#include "trans_cmd_registry.h"

namespace camsim::control {
namespace companion {

constexpr uint32_t kReplyFeeder = 0x6201;

std::vector<Reply> feederParam(FamilyContext& ctx, const Request&) {
  ValueList values{{"result", "0"}};
  const auto& settings = ctx.device.familySettings("get_feeder_param.cgi");
  if (settings.contains("values") && settings.at("values").is_object()) {
    for (const auto& [name, value] : settings.at("values").items()) values.emplace_back(name, valueText(value));
  } else {
    for (const auto& [key, fallback] : {std::pair{"lock_status", "0"}, {"led_status", "1"}, {"dnd_num", "0"}})
      values.emplace_back(key, stored(ctx.device, key, fallback));
  }
  return {Reply::values(kReplyFeeder, values)};
}

void aiCompanion(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  report(ctx.device, answer, "greet_mode", "1");
  report(ctx.device, answer, "subtype_mode", "0");
  report(ctx.device, answer, "language", "1");
}

// Only a camera with the baby-care function answers its commands.
bool babyCare(const Device& device) {
  const ValueList status = device.statusValues();
  return std::any_of(status.begin(), status.end(),
                     [](const auto& value) { return value.first == "bm1_support" && value.second == "1"; });
}

// The set and the read of one detection ("cry" or "noise").
TransCmdHandler detectionSet(std::string kind) {
  return [kind](FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
    const auto on = numberParam(request, "switch_flag", 0, 1);
    const auto sensitivity = numberParam(request, "sensitivity", 0, 2);
    const auto interval = numberParam(request, "interval", 0, 3600);
    if (!babyCare(ctx.device) || !on || !sensitivity || !interval) {
      answer.result = "-1";
      return;
    }
    ctx.device.setValue(kind + "_switch_flag", std::to_string(*on));
    ctx.device.setValue(kind + "_sensitivity", std::to_string(*sensitivity));
    ctx.device.setValue(kind + "_interval", std::to_string(*interval));
  };
}
TransCmdHandler detectionRead(std::string kind) {
  return [kind](FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
    if (!babyCare(ctx.device)) {
      answer.result = "-1";
      return;
    }
    answer.values.emplace_back("switch_flag", stored(ctx.device, kind + "_switch_flag", "0"));
    answer.values.emplace_back("sensitivity", stored(ctx.device, kind + "_sensitivity", "2"));
    answer.values.emplace_back("interval", stored(ctx.device, kind + "_interval", "30"));
  };
}

}  // namespace companion

CAMSIM_REGISTER_FAMILIES(registerCompanionFamilies) {
  registerFamily("get_feeder_param.cgi", companion::feederParam);
  registerTransCmd("4148", "0", companion::aiCompanion);
  registerTransCmd("4120", "3", companion::detectionSet("cry"));
  registerTransCmd("4120", "4", companion::detectionRead("cry"));
  registerTransCmd("4120", "5", companion::detectionSet("noise"));
  registerTransCmd("4120", "6", companion::detectionRead("noise"));
}

}  // namespace camsim::control
