// set_ipc_binding_info.cgi: a binding body {"authkey","security","A","D","U","name"}
// whose "security" is the device password enciphered with the device-key cipher under
// the key text "U" (the account's user id) and the shared secret of
// CORVANE_DEVICE_KEY_SECRET. The device accepts it when it deciphers to its password
// and then belongs to that user. A fixture device with "refuse_binding" true answers
// "-1" to every binding, as a recorder that will not be taken over does.
//
// An NVR awaiting its binding ("awaiting_binding") takes a well-formed body from the
// session its login answered "-20001": "authkey" a text, "U" a user id in digits,
// "security" deciphering to a password of 6 to 64 printable characters, "name" a text
// when present. The password becomes its own, the account its owner, and it tells the
// recorder binding service of its fixture's "binding_report" that the account bound it.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>

#include "device_key_cipher.h"
#include "family_registry.h"
#include "nvr_command.h"

namespace camsim {
namespace {

constexpr uint32_t kReplyBinding = 0x600E;
constexpr std::size_t kMaxBodyBytes = 4096;

std::string rawParam(const std::string& text, const std::string& name) {
  const auto at = text.find(name + "=");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 1;
  return text.substr(start, text.find('&', start) - start);
}

Reply verdict(const char* result) { return Reply::values(kReplyBinding, {{"result", result}}); }

bool hasText(const nlohmann::ordered_json& json, const char* name) {
  return json.contains(name) && json.at(name).is_string();
}

bool isUserIdText(const std::string& text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool isPasswordText(const std::string& text) {
  return text.size() >= 6 && text.size() <= 64 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

// The NVR's report to the recorder binding service; a failed report leaves the binding
// taken, as the device would, and says so on standard error.
void reportBinding(const Device& device, const nlohmann::ordered_json& body) {
  const std::string service = device.config().bindingReport;
  if (service.empty()) return;
  httplib::Client client(service);
  client.set_connection_timeout(2);
  client.set_read_timeout(5);
  const nlohmann::ordered_json report = {
      {"did", device.id()},
      {"binding",
       {{"uid", std::stoll(body.at("U").get<std::string>())},
        {"authkey", body.at("authkey")},
        {"security", body.at("security")},
        {"name", hasText(body, "name") ? body.at("name") : nlohmann::ordered_json(device.id())}}}};
  const auto answer = client.Post("/nvrbind/bindDevice", report.dump(), "application/json");
  if (!answer || answer->status != 200)
    std::cerr << "camsim: " << device.id() << ": the binding report was not taken\n";
}

Reply takeFirstBinding(FamilyContext& ctx, const nlohmann::ordered_json& json, const char* secret) {
  if (!ctx.device.isBindingSession(ctx.session) || !hasText(json, "authkey") ||
      json.at("authkey").get<std::string>().empty() || !hasText(json, "security") || !hasText(json, "U") ||
      !isUserIdText(json.at("U").get<std::string>()) || (json.contains("name") && !hasText(json, "name")))
    return verdict("-1");
  const auto password = device_key::decrypt(secret, json.at("U").get<std::string>(), json.at("security").get<std::string>());
  if (!password || !isPasswordText(*password)) return verdict("-1");
  ctx.device.takeBinding(*password, json.at("U").get<std::string>());
  reportBinding(ctx.device, json);
  return verdict("0");
}

std::vector<Reply> setBinding(FamilyContext& ctx, const Request& request) {
  // The body is taken as sent: its enciphered text may hold "+", which form decoding
  // would turn into a space.
  const std::string body = rawParam(request.text, "binding_body");
  const char* secret = std::getenv("CORVANE_DEVICE_KEY_SECRET");
  if (body.empty() || body.size() > kMaxBodyBytes || !secret || !*secret) return {verdict("-1")};
  const auto& raw = ctx.device.config().raw;
  if (raw.is_object() && raw.contains("refuse_binding") && raw.at("refuse_binding") == true) return {verdict("-1")};
  // Read as a client's JSON is read: depth checked before parsing.
  const NvrCommand parsed = readNvrCommand(body);
  if (parsed.kind != NvrCommand::Kind::Command) return {verdict("-1")};
  const auto& json = parsed.json;
  if (ctx.device.awaitsBinding()) return {takeFirstBinding(ctx, json, secret)};
  if (!json.contains("security") || !json.contains("U") || !json.at("security").is_string() ||
      !json.at("U").is_string())
    return {verdict("-1")};
  const auto password = device_key::decrypt(secret, json.at("U").get<std::string>(), json.at("security").get<std::string>());
  if (!password || *password != ctx.device.password()) return {verdict("-1")};
  ctx.device.setValue("bound_userid", json.at("U").get<std::string>());
  return {verdict("0")};
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerBindingFamily) { registerFamily("set_ipc_binding_info.cgi", setBinding); }

}  // namespace camsim
