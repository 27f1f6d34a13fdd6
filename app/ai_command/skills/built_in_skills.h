// The skills the service registers at every start, in their order.
#pragma once

#include <memory>
#include <vector>

#include "ai_command/ai_command_skill.h"

namespace ai_command {

std::vector<std::shared_ptr<AiCommandSkill>> builtInSkills();

}  // namespace ai_command
