// set_ipc_binding_info.cgi: a binding body {"authkey","security","A","D","U","name"}
// whose "security" is the device password enciphered with the device-key cipher under
// the key text "U" (the account's user id) and the shared secret of
// CORVANE_DEVICE_KEY_SECRET. The device accepts it when it deciphers to its password
// and then belongs to that user. A fixture device with "refuse_binding" true answers
// "-1" to every binding, as a recorder that will not be taken over does.
#include <cstdlib>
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
