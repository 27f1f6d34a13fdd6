// "trans_cmd_string.cgi", a family of its own keyed by "cmd", and the factory
// parameters.
//
// Fixture settings under families."trans_cmd_string.cgi":
//   "cmds": {"8000": {values}, "4121": {values}}   values answered per cmd
//   "unsupported": [4121]                           cmds the device does not know
// Every reply goes out as 0x60D1 and echoes "cmd=N;" and "command=M;" (or "action=M;").
#include <algorithm>
#include <map>
#include <string>

#include "cgi_text.h"
#include "family_registry.h"
#include "trans_cmd_registry.h"

namespace camsim {
namespace {

// Keyed by cmd, or by cmd + "/" + command for a handler of one command.
std::map<std::string, TransCmdHandler, std::less<>>& transCmdHandlers() {
  static std::map<std::string, TransCmdHandler, std::less<>> handlers;
  return handlers;
}

std::string commandKey(std::string_view cmd, std::string_view command) {
  return std::string(cmd) + "/" + std::string(command);
}

constexpr uint32_t kReplyTransCmd = 0x60D1;
constexpr uint32_t kReplyFactory = 0x6009;

constexpr const char* kBootSoundCmd = "4102";
// The cmds a device knows without fixture values (answered with "result=0").
constexpr const char* kKnownCmds[] = {"8000", "4121", kBootSoundCmd};

bool listed(const nlohmann::ordered_json& settings, const char* key, const std::string& cmd) {
  if (!settings.contains(key)) return false;
  const auto& list = settings.at(key);
  if (list.is_object()) return list.contains(cmd);
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const auto& item) {
    return (item.is_string() && item.template get<std::string>() == cmd) ||
           (item.is_number_integer() && std::to_string(item.template get<long long>()) == cmd);
  });
}

std::vector<Reply> transCmd(FamilyContext& ctx, const Request& request) {
  const std::string cmd = request.param("cmd");
  ValueList values{{"cmd", cmd}};
  std::string command;
  if (request.has("command")) values.emplace_back("command", command = request.param("command"));
  else if (request.has("action")) values.emplace_back("action", command = request.param("action"));

  const TransCmdHandler* handler = findTransCmd(cmd, command);
  const bool known = handler || listed(ctx.settings, "cmds", cmd) ||
                     std::find(std::begin(kKnownCmds), std::end(kKnownCmds), cmd) != std::end(kKnownCmds);
  if (!known || listed(ctx.settings, "unsupported", cmd)) {
    values.emplace_back("result", "-1");
    return {Reply::values(kReplyTransCmd, values)};
  }
  // A fault the test set for this cmd and command: refused before anything is kept, or
  // carried out without a reply.
  const std::string fault = ctx.device.familyValue(transFaultKey(cmd, command)).value_or("");
  if (fault == "refuse") {
    values.emplace_back("result", "-1");
    return {Reply::values(kReplyTransCmd, values)};
  }
  if (cmd == kBootSoundCmd && request.has("ctrl")) ctx.device.setValue("disable_audio", request.param("ctrl"));
  TransCmdAnswer answer;
  if (handler) (*handler)(ctx, request, answer);
  if (answer.unanswered || fault == "unanswered") return {};
  values.emplace_back("result", answer.result);
  const std::size_t resultIndex = values.size() - 1;
  values.insert(values.end(), answer.values.begin(), answer.values.end());
  if (listed(ctx.settings, "cmds", cmd) && ctx.settings.at("cmds").at(cmd).is_object()) {
    for (const auto& [name, value] : ctx.settings.at("cmds").at(cmd).items()) {
      if (name == "result") values[resultIndex].second = valueText(value);  // a forced verdict
      else values.emplace_back(name, valueText(value));
    }
  }
  return {Reply::values(kReplyTransCmd, values)};
}

// get_factory_param.cgi: "result=0" and the fixture's "factory" values.
std::vector<Reply> getFactoryParam(FamilyContext& ctx, const Request&) {
  ValueList values{{"result", "0"}};
  const auto& raw = ctx.device.config().raw;
  if (raw.is_object() && raw.contains("factory") && raw.at("factory").is_object())
    for (const auto& [name, value] : raw.at("factory").items()) values.emplace_back(name, valueText(value));
  return {Reply::values(kReplyFactory, values)};
}

}  // namespace

std::string transFaultKey(const std::string& cmd, const std::string& command) {
  return "trans_fault/" + cmd + "/" + command;
}

bool setTransFault(Device& device, const std::string& text, const std::string& fault) {
  const auto slash = text.find('/');
  if (fault != "refuse" && fault != "unanswered" && fault != "none") return false;
  if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return false;
  device.setFamilyValue(transFaultKey(text.substr(0, slash), text.substr(slash + 1)), fault);
  return true;
}

void registerTransCmd(const std::string& cmd, TransCmdHandler handler) { transCmdHandlers()[cmd] = std::move(handler); }

void registerTransCmd(const std::string& cmd, const std::string& command, TransCmdHandler handler) {
  transCmdHandlers()[commandKey(cmd, command)] = std::move(handler);
}

const TransCmdHandler* findTransCmd(std::string_view cmd, std::string_view command) {
  auto& handlers = transCmdHandlers();
  if (!command.empty()) {
    const auto it = handlers.find(commandKey(cmd, command));
    if (it != handlers.end()) return &it->second;
  }
  const auto it = handlers.find(cmd);
  return it == handlers.end() ? nullptr : &it->second;
}

CAMSIM_REGISTER_FAMILIES(registerTransCmdFamilies) {
  registerFamily("trans_cmd_string.cgi", transCmd);
  registerFamily("get_factory_param.cgi", getFactoryParam);
}

}  // namespace camsim
