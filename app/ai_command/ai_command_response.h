// The one reply of a command: ok, code, message, the request's id and, when set, the
// skill's data, the command log's path and the time spent. Written as compact JSON in
// that key order, text outside ASCII as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ai_command/ai_command_request.h"

namespace ai_command {

struct AiCommandResponse {
  bool ok = false;
  std::string code;
  std::string message;
  std::string requestId;
  std::optional<OrderedJson> data;
  std::optional<std::string> logPath;
  std::optional<int64_t> elapsedMs;

  static AiCommandResponse success(std::optional<OrderedJson> data, std::string requestId, std::string message = "ok");
  static AiCommandResponse failure(std::string code, std::string message, std::string requestId,
                                   std::optional<OrderedJson> data = std::nullopt);
  // The same reply with the time spent and the log path (the old path when none).
  AiCommandResponse copyWith(int64_t elapsed, std::optional<std::string> path) const;

  OrderedJson toJson() const;
  // Invalid UTF-8 in any text is written as U+FFFD.
  std::string toJsonText() const;
};

}  // namespace ai_command
