#include "device_passwords.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "device_key_cipher.h"

namespace cloudsim {

namespace {


std::string textOf(const nlohmann::json& map, const char* key) {
  return map.is_object() && map.contains(key) && map[key].is_string() ? map[key].get<std::string>() : std::string();
}

std::string sealed(const std::string& secret, const nlohmann::json& spec, bool old) {
  const std::string plain = textOf(spec, "plain");
  std::optional<std::string> text;
  if (old)
    text = device_key::encryptOld(device_key::deviceKey(secret, textOf(spec, "userid"), textOf(spec, "accountPassword")),
                                  plain);
  else
    text = device_key::encrypt(secret, textOf(spec, "key"), plain);
  if (!text) throw std::runtime_error("device password could not be enciphered");
  return *text;
}

}  // namespace

nlohmann::json sealDevicePasswords(const nlohmann::json& fixtureDevice, nlohmann::json record) {
  using Json = nlohmann::json;
  if (!fixtureDevice.is_object() || !fixtureDevice.contains("passwords")) return record;
  const Json& passwords = fixtureDevice["passwords"];
  if (!passwords.is_object()) throw std::runtime_error("\"passwords\" must be an object");
  const char* secretText = std::getenv("CORVANE_DEVICE_KEY_SECRET");
  if (!secretText || !*secretText) throw std::runtime_error("device passwords need CORVANE_DEVICE_KEY_SECRET");
  const std::string secret = secretText;
  if (!record.contains("info") || !record["info"].is_object()) record["info"] = Json::object();
  for (const auto& [form, spec] : passwords.items()) {
    if (form == "element") {
      for (const auto& [key, elementSpec] : spec.items()) record[key] = sealed(secret, elementSpec, false);
      continue;
    }
    record["info"][form] = sealed(secret, spec, form == "encryptionPwd");
  }
  return record;
}

}  // namespace cloudsim
