// The families every device has: login, status, parameters and the generic set.
#include <algorithm>
#include <cctype>
#include <string>

#include "card/card_store.h"
#include "cgi_text.h"
#include "family_registry.h"

namespace camsim {
namespace {

// Camera login verdicts.
constexpr const char* kLoginAccepted = "0";
constexpr const char* kLoginRefused = "-1";
// NVR login verdicts.
constexpr const char* kNvrPasswordRefused = "-10000";
constexpr const char* kNvrNeedsBinding = "-20001";
constexpr const char* kNvrTooManyUsers = "-20004";

void appendMissing(ValueList& out, const ValueList& more) {
  for (const auto& item : more) {
    bool present = false;
    for (const auto& [name, value] : out) present = present || name == item.first;
    if (!present) out.push_back(item);
  }
}

// Status values with the NVR's own members first.
ValueList statusOf(const Device& device) {
  ValueList values;
  if (device.isNvr()) {
    values.emplace_back("devtype", "nvr");
    values.emplace_back("vuid", device.id());
    // The channel count: the fixture's "max_channels" when it has more room than cameras.
    const int64_t channels = static_cast<int64_t>(device.channels().size());
    values.emplace_back("maxchn", std::to_string(std::max(channels, device.config().raw.value("max_channels", int64_t{0}))));
    values.emplace_back("maxdev", std::to_string(device.config().raw.value("maxdev", 16)));
  }
  // A camera with a card reports the card's state in its status, as get_record.cgi does.
  if (!device.isNvr() && device.config().raw.is_object() && device.config().raw.contains("card"))
    for (const auto& [name, value] : card::CardStore::of(device)->recordValues())
      if (name == "record_sd_status") values.emplace_back("sdstatus", value);
  if (!device.config().vuid.empty()) {
    // A device known by a virtual id names it as its real id and says it supports one.
    values.emplace_back("realdeviceid", device.config().vuid);
    values.emplace_back("support_vuid", "1");
  }
  ValueList status = device.statusValues();
  // Fixture values win over the computed ones.
  for (auto& [name, value] : values)
    for (const auto& [statusName, statusValue] : status)
      if (statusName == name) value = statusValue;
  appendMissing(values, status);
  return values;
}

std::string realDeviceId(const Device& device) {
  return device.config().vuid.empty() ? device.id() : device.config().vuid;
}

// The login reply keeps only the keys the fixture lists under the family's "keys"
// (a device that answers its login as 0x60D1 with "result" alone, say).
ValueList keepListedKeys(const nlohmann::ordered_json& settings, ValueList values) {
  if (!settings.contains("keys") || !settings.at("keys").is_array()) return values;
  const auto& keys = settings.at("keys");
  std::erase_if(values, [&](const auto& item) {
    return std::find(keys.begin(), keys.end(), nlohmann::ordered_json(item.first)) == keys.end();
  });
  return values;
}

bool credentialsMatch(const Device& device, const Request& request) {
  const auto userName = request.user.substr(0, request.user.find('&'));
  return userName == "admin" && request.password == device.password();
}

Reply cameraLogin(FamilyContext& ctx, const Request& request) {
  Device& device = ctx.device;
  const auto& config = device.config();
  std::string verdict = config.loginResult;
  if (verdict.empty()) verdict = credentialsMatch(device, request) ? kLoginAccepted : kLoginRefused;
  ValueList values{{"result", verdict}};
  if (verdict == kLoginAccepted) {
    device.markLoggedIn(ctx.session);
    const int current = config.currentUsers.value_or(device.loggedInCount());
    values.emplace_back("current_users", std::to_string(current));
    values.emplace_back("max_support_users", std::to_string(config.maxUsers));
  }
  values.emplace_back("pwdfactory", device.factoryPassword() ? "1" : "0");
  values.emplace_back("realdeviceid", realDeviceId(device));
  if (verdict == kLoginAccepted) appendMissing(values, statusOf(device));
  else device.markLoginRefused(ctx.session);
  return Reply::values(kReplyStatus, keepListedKeys(ctx.settings, values));
}

// A login of the form "admin&userId=<digits>" with a password: what an NVR awaiting its
// binding answers "-20001" to, whatever the password.
bool isBindingLogin(const Request& request) {
  const std::string prefix = "admin&userId=";
  if (request.user.rfind(prefix, 0) != 0 || request.password.empty()) return false;
  const std::string userId = request.user.substr(prefix.size());
  return !userId.empty() && userId.size() <= 18 &&
         std::all_of(userId.begin(), userId.end(), [](unsigned char c) { return std::isdigit(c); });
}

Reply nvrLogin(FamilyContext& ctx, const Request& request) {
  Device& device = ctx.device;
  std::string verdict = device.config().loginResult;
  if (verdict.empty() && device.awaitsBinding()) {
    verdict = isBindingLogin(request) ? kNvrNeedsBinding : kNvrPasswordRefused;
    if (verdict == kNvrNeedsBinding) device.markBindingSession(ctx.session);
  } else if (verdict.empty()) {
    if (!credentialsMatch(device, request)) verdict = kNvrPasswordRefused;
    else if (device.loggedInCount() >= device.config().maxUsers) verdict = kNvrTooManyUsers;
    else verdict = kLoginAccepted;
  }
  if (verdict == kLoginAccepted) device.markLoggedIn(ctx.session);
  else device.markLoginRefused(ctx.session);
  ValueList values{{"result", verdict}};
  appendMissing(values, statusOf(device));
  return Reply::values(kReplyStatus, keepListedKeys(ctx.settings, values));
}

std::vector<Reply> login(FamilyContext& ctx, const Request& request) {
  return {ctx.device.isNvr() ? nvrLogin(ctx, request) : cameraLogin(ctx, request)};
}

std::vector<Reply> getStatus(FamilyContext& ctx, const Request& request) {
  // A virtual-id device answers "vuid=" only for its own virtual id.
  if (request.has("vuid") && request.param("vuid") != ctx.device.config().vuid)
    return {Reply::values(kReplyStatus, {{"result", kLoginRefused}})};
  ValueList values{{"result", "0"}};
  appendMissing(values, statusOf(ctx.device));
  return {Reply::values(kReplyStatus, values)};
}

std::vector<Reply> getParams(FamilyContext& ctx, const Request&) {
  ValueList values{{"result", "0"}};
  appendMissing(values, ctx.device.paramValues());
  return {Reply::values(kReplyParams, values)};
}

// Any "set_*.cgi": stores the values it carries (secrets excepted) and answers
// "result=0". The admin user's password slot ("user3=admin", "pwd3=") changes the
// device password.
std::vector<Reply> genericSet(FamilyContext& ctx, const Request& request) {
  for (const auto& [name, value] : request.params)
    if (!isSecretName(name)) ctx.device.setValue(name, value);
  if (request.param("user3") == "admin" && request.has("pwd3")) ctx.device.setPassword(request.param("pwd3"));
  return {Reply::values(kReplyParams, {{"result", "0"}})};
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerCoreFamilies) {
  registerFamily("login", login);
  registerFamily("get_status.cgi", getStatus);
  registerFamily("get_params.cgi", getParams);
  registerFamily("set_*", genericSet);
}

}  // namespace camsim
