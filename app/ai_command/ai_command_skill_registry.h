// The skills by action, in the order they were first registered.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai_command/ai_command_skill.h"

namespace ai_command {

class AiCommandSkillRegistry {
 public:
  // A skill of an action already registered takes the earlier one's place.
  void registerSkill(std::shared_ptr<AiCommandSkill> skill);
  // The skill's answer, or "unknown_action" with the sorted "supportedActions".
  QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request);
  // Sorted by action (character codes).
  std::vector<AiCommandSkillInfo> listSkills() const;
  std::vector<std::string> actions() const;  // in registration order

 private:
  std::vector<std::shared_ptr<AiCommandSkill>> skills_;
};

}  // namespace ai_command
