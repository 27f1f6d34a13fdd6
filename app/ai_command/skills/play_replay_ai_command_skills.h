// "play_cloud_replay" and "play_local_replay": play a device's recording at a moment on
// the cloud playback page or the device-recording page (a camera's card, an NVR
// channel), with the sound as asked, or stop it. Each switches the main window to its
// page and hands the work to the page's controller, whose codes it passes on.
#pragma once

#include "ai_command/ai_command_skill.h"

namespace ai_command {

class PlayCloudReplayAiCommandSkill final : public AiCommandSkill {
 public:
  std::string action() const override { return "play_cloud_replay"; }
  std::string description() const override;
  std::optional<OrderedJson> schema() const override;
  QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request) override;
};

class PlayLocalReplayAiCommandSkill final : public AiCommandSkill {
 public:
  std::string action() const override { return "play_local_replay"; }
  std::string description() const override;
  std::optional<OrderedJson> schema() const override;
  QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request) override;
};

}  // namespace ai_command
