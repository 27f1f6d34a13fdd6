/*
 * Converts the two configuration records between JSON and typed fields. The operations record
 * expands one key list for its fields, reading and writing, so a key added there reaches all
 * three. The push record is spelled out by hand, so a new key needs a line in both of its methods.
 */
#include "model/records/device_configs.h"

#include "model/records/json_fields.h"

namespace model {

std::optional<DeviceOperationConfig> DeviceOperationConfig::fromJson(const nlohmann::json& json, std::string* error) {
  FieldReader read(json);
  DeviceOperationConfig config;
// #name turns the field name into the JSON key: X(alarmVideoSpeed, 12) becomes
// config.alarmVideoSpeed = read.intOr("alarmVideoSpeed", 12).
#define MODEL_READ(name, fallback) config.name = read.intOr(#name, fallback);
  MODEL_OPERATION_CONFIG_KEYS(MODEL_READ)
#undef MODEL_READ
  return finishRead(read, config, error);
}

nlohmann::ordered_json DeviceOperationConfig::toJson() const {
  nlohmann::ordered_json json;
#define MODEL_WRITE(name, fallback) json[#name] = name;
  MODEL_OPERATION_CONFIG_KEYS(MODEL_WRITE)
#undef MODEL_WRITE
  return json;
}

std::optional<PushConfigModel> PushConfigModel::fromJson(const nlohmann::json& json, std::string* error) {
  FieldReader read(json);
  PushConfigModel model;
  model.key = read.optionalText("key");
  model.app_beep = read.optionalText("app_beep");
  model.channelId = read.optionalText("channelId");
  model.wechat = read.optionalBool("wechat");
  model.app = read.optionalBool("app");
  model.email = read.optionalBool("email");
  model.voice = read.optionalBool("voice");
  model.sms = read.optionalBool("sms");
  model.plname = read.optionalText("plname");
  return finishRead(read, model, error);
}

nlohmann::ordered_json PushConfigModel::toJson() const {
  using J = nlohmann::ordered_json;
  J json;
  json["key"] = orNull<J>(key);
  if (app_beep) json["app_beep"] = *app_beep;
  if (channelId) json["channelId"] = *channelId;
  if (wechat) json["wechat"] = *wechat;
  // A missing app is written as true, so reading the JSON back gives a record that differs from
  // the original, though it writes the same JSON again.
  json["app"] = app.value_or(true);
  if (email) json["email"] = *email;
  if (voice) json["voice"] = *voice;
  if (sms) json["sms"] = *sms;
  if (plname) json["plname"] = *plname;
  return json;
}

}  // namespace model
