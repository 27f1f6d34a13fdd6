// What every AI command skill is: its action, a sentence for the agent, the schema of
// its payload, and its handling of one request. A skill reports its refusals as failed
// responses; what it throws becomes "internal_error".
#pragma once

#include <optional>
#include <string>

#include "ai_command/ai_command_request.h"
#include "ai_command/ai_command_response.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace ai_command {

class AiCommandLogger;
class AiCommandSkillRegistry;

struct AiCommandSkillInfo {
  std::string action;
  std::string description;
  std::optional<OrderedJson> schema;

  OrderedJson toJson() const;  // {"action", "description", "schema" when set}
};

// What a skill gets besides its request. Both outlive every command.
struct AiCommandContext {
  AiCommandSkillRegistry* registry = nullptr;
  AiCommandLogger* logger = nullptr;
};

class AiCommandSkill {
 public:
  virtual ~AiCommandSkill() = default;
  virtual std::string action() const = 0;
  virtual std::string description() const = 0;
  virtual std::optional<OrderedJson> schema() const { return std::nullopt; }
  virtual QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request) = 0;

  AiCommandSkillInfo info() const { return {action(), description(), schema()}; }
};

}  // namespace ai_command
