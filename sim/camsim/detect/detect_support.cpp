/*
 * Looks up device values and the fixture's "detect" settings, tests the form of request numbers,
 * and gates handlers on capability flags. A missing or wrongly typed setting becomes a default
 * instead of an error. A refusal is written into answer.result, and the bool returned with it
 * tells the caller whether to go on. The only writes to the device are the family values
 * storeNumbers sets.
 */
#include "detect_support.h"

#include <charconv>

namespace camsim::detect {
namespace {

std::optional<std::string> findValue(const ValueList& values, const std::string& name) {
  for (const auto& [key, value] : values)
    if (key == name) return value;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> statusValue(const Device& device, const std::string& name) {
  return findValue(device.statusValues(), name);
}

std::optional<std::string> paramValue(const Device& device, const std::string& name) {
  return findValue(device.paramValues(), name);
}

int detectSetting(const FamilyContext& ctx, const std::string& name, int fallback) {
  if (!ctx.settings.is_object() || !ctx.settings.contains("detect")) return fallback;
  const auto& detect = ctx.settings.at("detect");
  if (!detect.is_object() || !detect.contains(name) || !detect.at(name).is_number_integer()) return fallback;
  return detect.at(name).get<int>();
}

std::string detectSettingText(const FamilyContext& ctx, const std::string& name) {
  if (!ctx.settings.is_object() || !ctx.settings.contains("detect")) return {};
  const auto& detect = ctx.settings.at("detect");
  if (!detect.is_object() || !detect.contains(name) || !detect.at(name).is_string()) return {};
  return detect.at(name).get<std::string>();
}

bool isWholeNumber(const std::string& text) {
  // A lone "-" fails because a digit must follow the sign. Eleven characters can exceed an int, as
  // 99999999999 does, so passing this test does not mean smallNumber will return a value.
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > start && text.size() < 12 && text.find_first_not_of("0123456789", start) == std::string::npos;
}

std::optional<int> smallNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use: "12a" gives 12 with end short of the
  // text, and comparing end refuses it.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool refuseUnsupported(const FamilyContext& ctx, const std::string& cmd, TransCmdAnswer& answer) {
  // A cmd with no branch below stays known and is let through.
  bool known = true;
  if (cmd == "2127") known = statusValue(ctx.device, "support_humanDetect") == "1";
  else if (cmd == "2135") known = statusValue(ctx.device, "support_voiceTypedef") == "1";
  else if (cmd == "2400") known = statusValue(ctx.device, "support_mode_AiDetect").has_value();
  else if (cmd == "2206") {
    const auto flag = statusValue(ctx.device, "support_fire_smoke");
    known = flag && smallNumber(*flag).value_or(0) > 0;
  }
  if (!known) answer.result = "-1";
  return !known;
}

TransCmdHandler gated(std::string cmd, TransCmdHandler handler) {
  // The wrapper owns cmd and handler, since it is called after gated has returned.
  return [cmd = std::move(cmd), handler = std::move(handler)](FamilyContext& ctx, const Request& request,
                                                             TransCmdAnswer& answer) {
    if (!refuseUnsupported(ctx, cmd, answer)) handler(ctx, request, answer);
  };
}

bool storeNumbers(FamilyContext& ctx, const Request& request, const std::vector<std::string>& names,
                  TransCmdAnswer& answer, const std::string& scope) {
  // Every value is checked before the first is stored, so a bad later one leaves the earlier ones
  // unwritten.
  for (const auto& name : names)
    if (request.has(name) && !isWholeNumber(request.param(name))) {
      answer.result = "-1";
      return false;
    }
  for (const auto& name : names)
    if (request.has(name)) ctx.device.setFamilyValue(scope + name, request.param(name));
  return true;
}

}  // namespace camsim::detect
