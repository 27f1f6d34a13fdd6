#include "ai_command/ai_command_skill_registry.h"
#include "translations/tr.h"

#include <QCoroTask>
#include <algorithm>

namespace ai_command {

OrderedJson AiCommandSkillInfo::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["action"] = action;
  json["description"] = description;
  if (schema) json["schema"] = *schema;
  return json;
}

void AiCommandSkillRegistry::registerSkill(std::shared_ptr<AiCommandSkill> skill) {
  const std::string action = skill->action();
  for (auto& existing : skills_) {
    if (existing->action() == action) {
      existing = std::move(skill);
      return;
    }
  }
  skills_.push_back(std::move(skill));
}

std::vector<std::string> AiCommandSkillRegistry::actions() const {
  std::vector<std::string> names;
  for (const auto& skill : skills_) names.push_back(skill->action());
  return names;
}

QCoro::Task<AiCommandResponse> AiCommandSkillRegistry::handle(AiCommandContext context, AiCommandRequest request) {
  std::shared_ptr<AiCommandSkill> skill;
  for (const auto& candidate : skills_) {
    if (candidate->action() == request.action) skill = candidate;
  }
  if (!skill) {
    std::vector<std::string> names = actions();
    std::sort(names.begin(), names.end());
    OrderedJson data = OrderedJson::object();
    data["supportedActions"] = names;
    co_return AiCommandResponse::failure("unknown_action", shell::trNoop("未知 AI 指令: ") + request.action,
                                         request.requestId, std::move(data));
  }
  co_return co_await skill->handle(context, std::move(request));
}

std::vector<AiCommandSkillInfo> AiCommandSkillRegistry::listSkills() const {
  std::vector<AiCommandSkillInfo> infos;
  for (const auto& skill : skills_) infos.push_back(skill->info());
  std::sort(infos.begin(), infos.end(), [](const auto& a, const auto& b) { return a.action < b.action; });
  return infos;
}

}  // namespace ai_command
