#include "ai_command/skills/built_in_skills.h"

#include "ai_command/skills/device_query_skills.h"
#include "ai_command/skills/list_skills_ai_command_skill.h"
#include "ai_command/skills/open_live_ai_command_skill.h"
#include "ai_command/skills/play_replay_ai_command_skills.h"
#include "ai_command/skills/save_snapshot_ai_command_skill.h"

namespace ai_command {

std::vector<std::shared_ptr<AiCommandSkill>> builtInSkills() {
  return {
      std::make_shared<ListSkillsAiCommandSkill>(),
      std::make_shared<ListDevicesAiCommandSkill>(),
      std::make_shared<GetDeviceStatusAiCommandSkill>(),
      std::make_shared<OpenLiveAiCommandSkill>(),
      std::make_shared<PlayCloudReplayAiCommandSkill>(),
      std::make_shared<PlayLocalReplayAiCommandSkill>(),
      std::make_shared<SaveSnapshotAiCommandSkill>(),
  };
}

}  // namespace ai_command
