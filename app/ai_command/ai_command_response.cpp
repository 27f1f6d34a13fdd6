#include "ai_command/ai_command_response.h"

#include "core/json_util.h"

namespace ai_command {

AiCommandResponse AiCommandResponse::success(std::optional<OrderedJson> data, std::string requestId,
                                             std::string message) {
  return {true, "ok", std::move(message), std::move(requestId), std::move(data), std::nullopt, std::nullopt};
}

AiCommandResponse AiCommandResponse::failure(std::string code, std::string message, std::string requestId,
                                             std::optional<OrderedJson> data) {
  return {false, std::move(code), std::move(message), std::move(requestId), std::move(data), std::nullopt,
          std::nullopt};
}

AiCommandResponse AiCommandResponse::copyWith(int64_t elapsed, std::optional<std::string> path) const {
  AiCommandResponse copy = *this;
  copy.elapsedMs = elapsed;
  if (path) copy.logPath = std::move(path);
  return copy;
}

OrderedJson AiCommandResponse::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["ok"] = ok;
  json["code"] = code;
  json["message"] = message;
  json["requestId"] = requestId;
  if (data) json["data"] = *data;
  if (logPath) json["logPath"] = *logPath;
  if (elapsedMs) json["elapsedMs"] = *elapsedMs;
  return json;
}

std::string AiCommandResponse::toJsonText() const { return core::json::dump(toJson()); }

}  // namespace ai_command
