// Power of battery cameras over trans_cmd_string.cgi:
//   2106/1, 2      low-power level ("lowPower" 0, 30 or 10000; the reply echoes the
//                  level kept, so a level in families."trans_cmd_string.cgi"
//                  .refusedLowPower leaves the old one) and "AOV_mode_enable"
//   2106/17, 18    smart sleep on low battery
//   2106/21, 22    AOV wake interval          2106/24 out-of-plan mode
//   2106/25, 26    out-of-plan wake interval
//   2106/3, 4      the check-interval keys, in the cmd's shared key store (the
//                  detection keys of the same commands come from the detection families;
//                  "trigger_interval" only once the camera holds one)
//   2311/1, 2      trigger interval with its slider (refused by a camera without one:
//                  families."trans_cmd_string.cgi".noTriggerInterval true); the read
//                  reports the presets "trigger_interval_high", "_middle" and "_low"
//                  only when the camera's params hold them
//   2310/1, 2      the numbered work mode (a mode whose bit is not in "support_mode" is
//                  refused: 0x01 ECO 1, 0x10 AOV 2, 0x08 constant power 3, 0x20 sleep 6)
//   4113/1         the remote power-off state
#include <string>

#include "control_state.h"
#include "family_registry.h"
#include "trans_cmd_registry.h"

namespace camsim::control {
namespace power {

constexpr int64_t kMaxInterval = 86400;

bool refusedLevel(const nlohmann::ordered_json& settings, const std::string& level) {
  if (!settings.contains("refusedLowPower") || !settings.at("refusedLowPower").is_array()) return false;
  for (const auto& item : settings.at("refusedLowPower"))
    if (valueText(item) == level) return true;
  return false;
}

void getPower(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  report(ctx.device, answer, "lowPower", "0");
  report(ctx.device, answer, "chargingNoSleep", "0");
  report(ctx.device, answer, "AOV_mode_enable", "0");
}

void setPower(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string level = request.param("lowPower");
  const auto aov = numberParam(request, "AOV_mode_enable", 0, 1);
  if ((level != "0" && level != "30" && level != "10000") || !aov) {
    answer.result = "-1";
    return;
  }
  if (!refusedLevel(ctx.settings, level)) ctx.device.setValue("lowPower", level);
  ctx.device.setValue("AOV_mode_enable", std::to_string(*aov));
  report(ctx.device, answer, "lowPower", "0");
}

void getSmartSleep(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  report(ctx.device, answer, "Smart_Electricity_Sleep_Switch", "0");
  report(ctx.device, answer, "Smart_Electricity_Threshold", "50");
}

void setSmartSleep(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const auto on = numberParam(request, "Smart_Electricity_Sleep_Switch", 0, 1);
  const auto threshold = numberParam(request, "Smart_Electricity_Threshold", 0, 100);
  if (!on || !threshold) {
    answer.result = "-1";
    return;
  }
  ctx.device.setValue("Smart_Electricity_Sleep_Switch", std::to_string(*on));
  ctx.device.setValue("Smart_Electricity_Threshold", std::to_string(*threshold));
}

// A set of one interval key, and its read.
TransCmdHandler setInterval(std::string key) {
  return [key](FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
    const auto value = numberParam(request, key, 1, kMaxInterval);
    if (!value) {
      answer.result = "-1";
      return;
    }
    ctx.device.setValue(key, std::to_string(*value));
  };
}
TransCmdHandler readValue(std::string key, std::string fallback) {
  return [key, fallback](FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
    report(ctx.device, answer, key, fallback);
  };
}

// A camera without the trigger interval (families."trans_cmd_string.cgi"
// .noTriggerInterval true) refuses both of its commands.
bool withoutTriggerInterval(const nlohmann::ordered_json& settings) {
  if (!settings.is_object()) return false;
  const auto flag = settings.find("noTriggerInterval");
  return flag != settings.end() && flag->is_boolean() && flag->get<bool>();
}

void getCheckV3(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  if (withoutTriggerInterval(ctx.settings)) {
    answer.result = "-1";
    return;
  }
  for (const auto& [key, fallback] : {std::pair{"trigger_interval", "10"}, {"support_slider_adjustment", "1"},
                                      {"slider_spacing", "5"}, {"trigger_interval_max", "60"}})
    report(ctx.device, answer, key, fallback);
  // The presets only from a camera that has them (its fixture's params).
  for (const char* key : {"trigger_interval_high", "trigger_interval_middle", "trigger_interval_low"})
    if (const std::string value = stored(ctx.device, key, ""); !value.empty()) answer.values.emplace_back(key, value);
}

void setCheckV3(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  if (withoutTriggerInterval(ctx.settings)) {
    answer.result = "-1";
    return;
  }
  const int64_t max = wholeNumber(stored(ctx.device, "trigger_interval_max", "60")).value_or(60);
  const auto value = numberParam(request, "trigger_interval", 0, max);
  if (!value) {
    answer.result = "-1";
    return;
  }
  ctx.device.setValue("trigger_interval", std::to_string(*value));
}

constexpr const char* kWorkModeKeys[][2] = {
    {"support_mode", "7"},     {"work_mode", "1"},        {"sleep_level_low", "20"},
    {"sleep_level_aov", "15"}, {"keep_level_long", "40"}, {"sleep_level_long", "10"},
    {"sleep_level_smart", "30"}, {"not_support_work_mode_plan", "0"}};

void getWorkMode(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  for (const auto& [key, fallback] : kWorkModeKeys) report(ctx.device, answer, key, fallback);
}

// The "support_mode" bit of each work mode: 1 ECO, 2 AOV, 3 constant power, 6 sleep.
int64_t supportBitOf(int64_t mode) {
  switch (mode) {
    case 1: return 0x01;
    case 2: return 0x10;
    case 3: return 0x08;
    case 6: return 0x20;
    default: return 0;
  }
}

void setWorkMode(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const int64_t supported = wholeNumber(stored(ctx.device, "support_mode", "7")).value_or(0);
  const auto mode = numberParam(request, "work_mode", 0, 30);
  if (!mode || (supported & supportBitOf(*mode)) == 0) {
    answer.result = "-1";
    return;
  }
  ctx.device.setValue("work_mode", std::to_string(*mode));
}

}  // namespace power

CAMSIM_REGISTER_FAMILIES(registerPowerTransCmds) {
  registerTransCmd("2106", "1", power::getPower);
  registerTransCmd("2106", "2", power::setPower);
  registerTransCmd("2106", "17", power::getSmartSleep);
  registerTransCmd("2106", "18", power::setSmartSleep);
  registerTransCmd("2106", "21", power::setInterval("aov_wake_interval"));
  registerTransCmd("2106", "22", power::readValue("aov_wake_interval", "5"));
  registerTransCmd("2106", "24", power::readValue("out_plan_mode", "1"));
  registerTransCmd("2106", "25", power::setInterval("out_plan_wake_interval"));
  registerTransCmd("2106", "26", power::readValue("out_plan_wake_interval", "5"));
  // The check-interval keys of the shared 2106 store (command 3 reads, 4 writes).
  addTransCmdStoreKeys("2106", "3", "4",
                       {{"SleepCheckIntervalSwitch", "0"},
                        {"SleepCheckIntervalDuration", "15"},
                        {"LingerCheckIntervalSwitch", "0"},
                        {"LingerCheckIntervalSDuration", "15"},
                        // Only cameras with a trigger interval report one.
                        {"trigger_interval", "10", true, true},
                        {"trigger_interval_high", "5"},
                        {"trigger_interval_middle", "10"},
                        {"trigger_interval_low", "20"}});
  registerTransCmd("2311", "1", power::getCheckV3);
  registerTransCmd("2311", "2", power::setCheckV3);
  registerTransCmd("2310", "1", power::getWorkMode);
  registerTransCmd("2310", "2", power::setWorkMode);
  registerTransCmd("4113", "1", power::readValue("power_off", "0"));
}

}  // namespace camsim::control
