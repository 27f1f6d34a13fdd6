#include "ai_command/skills/built_in_skills.h"

#include "ai_command/skills/list_skills_ai_command_skill.h"

namespace ai_command {

std::vector<std::shared_ptr<AiCommandSkill>> builtInSkills() {
  return {
      std::make_shared<ListSkillsAiCommandSkill>(),
  };
}

}  // namespace ai_command
