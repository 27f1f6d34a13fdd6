// "list_skills": every registered skill with its description and payload schema.
#pragma once

#include "ai_command/ai_command_skill.h"

namespace ai_command {

class ListSkillsAiCommandSkill final : public AiCommandSkill {
 public:
  std::string action() const override { return "list_skills"; }
  std::string description() const override { return "列出当前客户端支持的 AI 指令技能。"; }
  QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request) override;
};

}  // namespace ai_command
