#include "platform/user_info.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

template <typename Json>
void putOptional(Json& json, const char* key, const std::optional<std::string>& value) {
  if (value) {
    json[key] = *value;
  } else {
    json[key] = nullptr;
  }
}

std::optional<std::string> optionalText(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool requireText(const nlohmann::json& json, const char* key, std::string& out, std::string* error) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) {
    if (error) *error = std::string("\"") + key + "\" is missing or not a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

nlohmann::ordered_json UserInfo::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = id;
  json["account"] = account;
  json["authKey"] = authKey;
  json["userName"] = userName;
  putOptional(json, "userEmail", userEmail);
  putOptional(json, "userPhone", userPhone);
  if (appPush) {
    json["appPush"] = *appPush;
  } else {
    json["appPush"] = nullptr;
  }
  putOptional(json, "deviceMark", deviceMark);
  putOptional(json, "avatar", avatar);
  putOptional(json, "avatarCache", avatarCache);
  json["loginType"] = loginType;
  putOptional(json, "userPassword", userPassword);
  return json;
}

std::optional<UserInfo> UserInfo::fromJson(const nlohmann::json& json, std::string* error) {
  if (!json.is_object()) {
    if (error) *error = "the record is not a JSON object";
    return std::nullopt;
  }
  UserInfo info;
  auto id = json.find("id");
  if (id == json.end() || !id->is_number_integer()) {
    if (error) *error = "\"id\" is missing or not an integer";
    return std::nullopt;
  }
  info.id = id->get<int64_t>();
  if (!requireText(json, "account", info.account, error) || !requireText(json, "authKey", info.authKey, error) ||
      !requireText(json, "userName", info.userName, error)) {
    return std::nullopt;
  }
  info.loginType = optionalText(json, "loginType").value_or("");
  info.userEmail = optionalText(json, "userEmail");
  info.userPhone = optionalText(json, "userPhone");
  if (auto push = json.find("appPush"); push != json.end() && push->is_boolean()) info.appPush = push->get<bool>();
  info.deviceMark = optionalText(json, "deviceMark");
  info.avatar = optionalText(json, "avatar");
  info.avatarCache = optionalText(json, "avatarCache");
  info.userPassword = optionalText(json, "userPassword");
  return info;
}

}  // namespace platform
