// Human tracking, alarm sounds and both generations of AI rules:
//   2127 command 0 sets "enable" (0 or 1), command 1 reads "enable" and
//     "track_status"; a tracking report arrives unasked through a control-line push
//   2135 command 0 sets the sound of a voice type (0..19): "switch", and unless the
//     switch is 0 "urlJson" (a JSON object, its "url" kept) and "filename";
//     command 1 reads "voicetype", "switch", "filename", "playtimes", "url" (before any
//     write those of the fixture's "voices" {"<type>": {"switch", "filename", ...}})
//   2400 command 0 keeps "AiCfg" (a JSON object, else "-1") per "AiType";
//     command 1 reads it back; before any write the fixture's "ai_rules"
//     {"<AiType>": rule} stands (a rule given as text is reported as that text, a
//     firmware's unreadable rule), else {"enable":0}; the types of "ai_rules_refuse"
//     (comma-separated) refuse their writes with -1
//   4500 (second generation, when the fixture's detect.ai_v2 is 1): command 0
//     "support", 1 the five switches, 10..18 a kind's values, 11..19 sets the kind's
//     values the request carries (whole numbers); without ai_v2 only command 0
//     answers ("support=0"); detect.ai_v2_switches (comma-separated) limits the
//     switches command 1 reports; detect.ai_v2_refuse (comma-separated set
//     commands) refuses those sets with -1, as a camera that cannot take them
#include <array>
#include <string>
#include <vector>

#include "detect_support.h"
#include "json_object.h"

namespace camsim::detect {
namespace {

constexpr int kMaxVoiceType = 19;

void tracking(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string command = request.param("command");
  if (command == "0") {
    const std::string enable = request.param("enable");
    if (enable != "0" && enable != "1") {
      answer.result = "-1";
      return;
    }
    ctx.device.setFamilyValue("track/enable", enable);
  } else if (command != "1") {
    answer.result = "-1";
    return;
  }
  answer.values.emplace_back("enable", ctx.device.familyValue("track/enable").value_or("0"));
  if (command == "1")
    answer.values.emplace_back("track_status", ctx.device.familyValue("track/track_status").value_or("0"));
}

void voiceInfo(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string command = request.param("command");
  const std::string type = request.param("voicetype");
  const int typeNumber = smallNumber(type).value_or(-1);
  if ((command != "0" && command != "1") || typeNumber < 0 || typeNumber > kMaxVoiceType) {
    answer.result = "-1";
    return;
  }
  const std::string scope = "voice/" + type + "/";
  if (command == "0") {
    const std::string soundSwitch = request.param("switch");
    if (!isWholeNumber(soundSwitch)) {
      answer.result = "-1";
      return;
    }
    if (soundSwitch != "0") {
      const auto url = readJsonObject(request.param("urlJson"));
      if (!url || !request.has("filename")) {
        answer.result = "-1";
        return;
      }
      const auto member = url->find("url");
      ctx.device.setFamilyValue(scope + "url", member != url->end() && member->is_string() ? member->get<std::string>() : "");
      ctx.device.setFamilyValue(scope + "filename", request.param("filename"));
    }
    ctx.device.setFamilyValue(scope + "switch", soundSwitch);
    ctx.device.setFamilyValue(scope + "playtimes", request.param("playtimes", "1"));
    return;
  }
  answer.values.emplace_back("voicetype", type);
  // Until a write, a sound of the fixture's "voices" (by type) stands, else none.
  const auto seeded = [&](const char* name, const char* fallback) {
    if (auto kept = ctx.device.familyValue(scope + name)) return *kept;
    if (!ctx.settings.is_object() || !ctx.settings.contains("voices") || !ctx.settings.at("voices").is_object())
      return std::string(fallback);
    const auto& voices = ctx.settings.at("voices");
    if (!voices.contains(type) || !voices.at(type).is_object()) return std::string(fallback);
    const auto& voice = voices.at(type);
    return voice.contains(name) && voice.at(name).is_string() ? voice.at(name).get<std::string>() : std::string(fallback);
  };
  answer.values.emplace_back("switch", seeded("switch", "0"));
  answer.values.emplace_back("filename", seeded("filename", ""));
  answer.values.emplace_back("playtimes", seeded("playtimes", "1"));
  answer.values.emplace_back("url", seeded("url", ""));
}

void aiRules(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string command = request.param("command");
  const std::string type = request.param("AiType");
  if ((command != "0" && command != "1") || !isWholeNumber(type)) {
    answer.result = "-1";
    return;
  }
  const std::string key = "ai/" + type;
  if (command == "0") {
    const std::string refused = ctx.settings.is_object() && ctx.settings.contains("ai_rules_refuse") &&
                                        ctx.settings.at("ai_rules_refuse").is_string()
                                    ? ctx.settings.at("ai_rules_refuse").get<std::string>()
                                    : std::string();
    const auto config = readJsonObject(request.param("AiCfg"));
    if (!config || ("," + refused + ",").find("," + type + ",") != std::string::npos) {
      answer.result = "-1";
      return;
    }
    ctx.device.setFamilyValue(key, config->dump());
    return;
  }
  answer.values.emplace_back("AiType", type);
  if (auto kept = ctx.device.familyValue(key)) {
    answer.values.emplace_back("AiCfg", *kept);
    return;
  }
  std::string seeded = R"({"enable":0})";
  if (ctx.settings.is_object() && ctx.settings.contains("ai_rules") && ctx.settings.at("ai_rules").is_object()) {
    const auto& rules = ctx.settings.at("ai_rules");
    if (const auto rule = rules.find(type); rule != rules.end())
      seeded = rule->is_string() ? rule->get<std::string>() : rule->dump();
  }
  answer.values.emplace_back("AiCfg", seeded);
}

struct V2Kind {
  int readCommand;
  const char* switchName;  // its name in the command 1 reply
  std::vector<std::string> names;
};

std::vector<std::string> withArea(std::vector<std::string> names) {
  for (int point = 1; point <= 6; ++point) {
    names.push_back("area_x_" + std::to_string(point));
    names.push_back("area_y_" + std::to_string(point));
  }
  return names;
}

const std::array<V2Kind, 5>& v2Kinds() {
  static const std::array<V2Kind, 5> kinds{{
      {10, "human_detect", {"enable", "sensitivity", "frame", "track", "alarm_sound", "alarm_sound_volume", "alarm_light"}},
      {12, "car_detect", {"enable", "sensitivity"}},
      {14, "pet_detect", {"enable", "sensitivity"}},
      {16, "package_detect", withArea({"enable", "sensitivity"})},
      {18, "area_intrusion_detection",
       withArea({"enable", "detect_type", "alarm_sound", "alarm_sound_volume", "alarm_light"})},
  }};
  return kinds;
}

// What a set stored, else the fixture's seed `detect.ai_v2_values` {"<read command>":
// {"<name>": number}}, else "0".
std::string v2Value(const FamilyContext& ctx, const V2Kind& kind, const std::string& name) {
  const std::string read = std::to_string(kind.readCommand);
  if (auto kept = ctx.device.familyValue("v2/" + read + "/" + name)) return *kept;
  const nlohmann::json seeds = ctx.settings.is_object() && ctx.settings.contains("detect") && ctx.settings.at("detect").is_object()
                                   ? ctx.settings.at("detect").value("ai_v2_values", nlohmann::json::object())
                                   : nlohmann::json::object();
  if (seeds.is_object() && seeds.contains(read) && seeds.at(read).is_object() && seeds.at(read).contains(name) &&
      seeds.at(read).at(name).is_number_integer())
    return std::to_string(seeds.at(read).at(name).get<int64_t>());
  return "0";
}

void aiV2(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string commandText = request.param("command");
  const int command = smallNumber(commandText).value_or(-1);
  const bool supported = detectSetting(ctx, "ai_v2", 0) == 1;
  if (command == 0) {
    answer.values.emplace_back("support", supported ? "1" : "0");
    return;
  }
  if (!supported) {
    answer.result = "-1";
    return;
  }
  if (command == 1) {
    // detect.ai_v2_switches: the switches this device reports (comma-separated; all
    // five when not given).
    const std::string reported = detectSettingText(ctx, "ai_v2_switches");
    for (const V2Kind& kind : v2Kinds()) {
      const bool listed = reported.empty() || ("," + reported + ",").find(std::string(",") + kind.switchName + ",") != std::string::npos;
      if (listed) answer.values.emplace_back(kind.switchName, v2Value(ctx, kind, "enable"));
    }
    return;
  }
  for (const V2Kind& kind : v2Kinds()) {
    if (command != kind.readCommand && command != kind.readCommand + 1) continue;
    const std::string scope = "v2/" + std::to_string(kind.readCommand) + "/";
    if (command == kind.readCommand + 1) {
      const std::string refused = detectSettingText(ctx, "ai_v2_refuse");
      if (!refused.empty() && ("," + refused + ",").find("," + commandText + ",") != std::string::npos) {
        answer.result = "-1";
        return;
      }
      bool named = false;
      for (const auto& name : kind.names) named = named || request.has(name);
      if (!named || !storeNumbers(ctx, request, kind.names, answer, scope)) {
        answer.result = "-1";
        return;
      }
    }
    for (const auto& name : kind.names) answer.values.emplace_back(name, v2Value(ctx, kind, name));
    return;
  }
  answer.result = "-1";
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerAiFamilies) {
  registerTransCmd("2127", gated("2127", tracking));
  registerTransCmd("2135", gated("2135", voiceInfo));
  registerTransCmd("2400", gated("2400", aiRules));
  registerTransCmd("4500", aiV2);
}

}  // namespace camsim::detect
