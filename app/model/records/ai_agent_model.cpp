#include "model/records/ai_agent_model.h"

#include "core/json_util.h"
#include "model/records/json_fields.h"

namespace model {

namespace {

using J = nlohmann::ordered_json;

// A nested record: none when absent or null; fails the outer read when it does not read.
template <typename T>
std::optional<T> nested(FieldReader& read, std::string_view key) {
  const nlohmann::json* value = read.member(key);
  if (!value) return std::nullopt;
  auto record = T::fromJson(*value);
  if (!record) read.fail(key);
  return record;
}

}  // namespace

std::optional<CurrentAiRole> CurrentAiRole::fromJson(const nlohmann::json& json, std::string* error) {
  FieldReader read(json);
  CurrentAiRole role;
  role._id = read.optionalText("ID");
  role._title = read.optionalText("Title");
  role._roleDesc = read.optionalText("RoleDesc");
  role._content = read.optionalText("Content");
  role._avatarUrl = read.optionalText("AvatarUrl");
  if (read.optionalNumber("Status")) role._status = *read.member("Status");
  return finishRead(read, role, error);
}

J CurrentAiRole::toJson() const {
  J json;
  json["ID"] = orNull<J>(_id);
  json["Title"] = orNull<J>(_title);
  json["RoleDesc"] = orNull<J>(_roleDesc);
  json["Content"] = orNull<J>(_content);
  json["AvatarUrl"] = orNull<J>(_avatarUrl);
  if (!_status)
    json["Status"] = nullptr;
  else if (_status->is_number_unsigned())
    json["Status"] = _status->get<uint64_t>();
  else if (_status->is_number_integer())
    json["Status"] = _status->get<int64_t>();
  else
    json["Status"] = _status->get<double>();
  return json;
}

std::optional<CurrentTimbre> CurrentTimbre::fromJson(const nlohmann::json& json, std::string* error) {
  FieldReader read(json);
  CurrentTimbre timbre;
  timbre._id = read.optionalText("ID");
  timbre._timbreDesc = read.optionalText("TimbreDesc");
  timbre._timbreName = read.optionalText("TimbreName");
  return finishRead(read, timbre, error);
}

J CurrentTimbre::toJson() const {
  J json;
  json["ID"] = orNull<J>(_id);
  json["TimbreDesc"] = orNull<J>(_timbreDesc);
  json["TimbreName"] = orNull<J>(_timbreName);
  return json;
}

std::optional<AiAgentModel> AiAgentModel::fromJson(const nlohmann::json& json, std::string* error) {
  FieldReader read(json);
  AiAgentModel agent;
  agent._deviceID = read.optionalText("DeviceID");
  agent._currentAiRole = nested<CurrentAiRole>(read, "CurrentAiRole");
  agent._currentTimbre = nested<CurrentTimbre>(read, "CurrentTimbre");
  return finishRead(read, agent, error);
}

std::optional<AiAgentModel> AiAgentModel::fromJsonText(const std::string& text) {
  const auto json = core::json::parseBounded(text, kMaxRecordDepth);
  return json ? fromJson(*json) : std::nullopt;
}

J AiAgentModel::toJson() const {
  J json;
  json["DeviceID"] = orNull<J>(_deviceID);
  if (_currentAiRole) json["CurrentAiRole"] = _currentAiRole->toJson();
  if (_currentTimbre) json["CurrentTimbre"] = _currentTimbre->toJson();
  return json;
}

}  // namespace model
