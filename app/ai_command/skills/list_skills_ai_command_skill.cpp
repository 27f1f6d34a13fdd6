#include "ai_command/skills/list_skills_ai_command_skill.h"

#include <QCoroTask>

#include "ai_command/ai_command_skill_registry.h"

namespace ai_command {

QCoro::Task<AiCommandResponse> ListSkillsAiCommandSkill::handle(AiCommandContext context, AiCommandRequest request) {
  OrderedJson skills = OrderedJson::array();
  for (const auto& info : context.registry->listSkills()) skills.push_back(info.toJson());
  OrderedJson data = OrderedJson::object();
  data["skills"] = std::move(skills);
  co_return AiCommandResponse::success(std::move(data), request.requestId, "ok");
}

}  // namespace ai_command
