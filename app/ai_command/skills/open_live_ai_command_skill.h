// "open_live": opens or closes the live view of a device, or of one NVR channel, on the
// live page wherever the main window stands; 4G devices are refused for opening. The
// answer of a close says whether it was playing and what plays afterwards.
#pragma once

#include "ai_command/ai_command_skill.h"

namespace ai_command {

class OpenLiveAiCommandSkill final : public AiCommandSkill {
 public:
  std::string action() const override { return "open_live"; }
  std::string description() const override;
  std::optional<OrderedJson> schema() const override;
  QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request) override;
};

}  // namespace ai_command
