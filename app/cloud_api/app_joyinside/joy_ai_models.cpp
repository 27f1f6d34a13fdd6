#include "cloud_api/app_joyinside/joy_ai_models.h"

#include <algorithm>
#include <cctype>

namespace cloud_api::joy {

bool isSuccessAnswer(const std::optional<std::string>& state, const std::optional<std::string>& code) {
  if (state) {
    std::string upper = trimmed(*state);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (!upper.empty() && upper != "SUCCESS") return false;
  }
  if (!code) return true;
  const std::string value = trimmed(*code);
  return value.empty() || value == "0000" || value == "0" || value == "ok";
}

JoyAiResult<Json> resultFromResponse(const Json& body) {
  JoyAiResult<Json> result;
  if (body.is_object()) {
    result.state = textOf(body, {"state"});
    result.code = textOf(body, {"code"});
    result.msg = textOf(body, {"msg", "message"});
    if (const Json* data = memberOf(body, "data")) result.data = *data;
    result.rawJson = body;
    return result;
  }
  result.state = "SUCCESS";
  result.code = "0000";
  result.data = body;
  result.rawJson = Json{{"data", body}};
  return result;
}

std::string resultText(const JoyAiResult<Json>& result) {
  const auto or_null = [](const std::optional<std::string>& text) { return text.value_or("null"); };
  return "JoyAiResult(state: " + or_null(result.state) + ", code: " + or_null(result.code) +
         ", msg: " + or_null(result.msg) + ", data: " + result.data.dump(-1, ' ', false, Json::error_handler_t::replace) +
         ")";
}

JoyAiAgentRole JoyAiAgentRole::fromJson(const Json& object) {
  JoyAiAgentRole role;
  role.id = textOf(object, {"id"});
  role.appId = textOf(object, {"appId"});
  role.roleId = textOf(object, {"roleId", "roleCode", "code"});
  role.roleName = textOf(object, {"roleName", "name", "title"});
  role.roleDesc = textOf(object, {"roleDesc", "description", "remark"});
  role.botId = textOf(object, {"botId"});
  role.vendorId = textOf(object, {"vendorId"});
  role.status = integerOf(object, "status");
  if (object.is_object()) role.rawJson = object;
  return role;
}

JoyAiBotBindRole JoyAiBotBindRole::fromJson(const Json& object) {
  JoyAiBotBindRole role;
  role.id = integerOf(object, "id");
  role.vendorId = textOf(object, {"vendorId"});
  role.userId = textOf(object, {"userId"});
  role.roleId = textOf(object, {"roleId", "roleCode"});
  role.roleName = textOf(object, {"roleName"});
  role.prologue = textOf(object, {"prologue"});
  role.timbreId = textOf(object, {"timbreId"});
  role.lang = textOf(object, {"lang"});
  role.enableInternetSearch = textOf(object, {"enableInternetSearch"});
  role.enableLongTermMemory = textOf(object, {"enableLongTermMemory"});
  role.prompt = textOf(object, {"prompt"});
  role.yn = integerOf(object, "yn");
  if (const Json* value = memberOf(object, "createTime")) role.createTime = readDateTime(*value);
  if (const Json* value = memberOf(object, "modifyTime")) role.modifyTime = readDateTime(*value);
  role.roleType = textOf(object, {"roleType"});
  if (object.is_object()) role.rawJson = object;
  return role;
}

std::vector<JoyAiAgentRole> rolesOf(const Json& data) {
  const Json* list = data.is_array() ? &data : nullptr;
  if (!list && data.is_object()) {
    for (const char* key : {"data", "records", "rows", "items", "list"}) {
      const Json* value = memberOf(data, key);
      if (value && value->is_array()) {
        list = value;
        break;
      }
    }
  }
  std::vector<JoyAiAgentRole> roles;
  if (!list) return roles;
  for (const Json& element : *list)
    if (element.is_object()) roles.push_back(JoyAiAgentRole::fromJson(element));
  return roles;
}

std::optional<JoyAiBotBindRole> boundRoleOf(const JoyAiResult<Json>& answer) {
  if (!answer.isSuccess() || !answer.data.is_object()) return std::nullopt;
  return JoyAiBotBindRole::fromJson(answer.data);
}

}  // namespace cloud_api::joy
