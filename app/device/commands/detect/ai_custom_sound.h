// Custom alarm sounds of a camera (cmd 2135: command 0 sets the sound of a voice
// type, command 1 reads it). UI thread only.
#pragma once

#include <optional>
#include <string>

#include "device/commands/feature_command.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class CustomSound : public FeatureCommand {
 public:
  explicit CustomSound(CameraDevice& command) : FeatureCommand(command, "CustomSound") {}

  // Switch 0 sends neither URL nor file name. The URL goes as the JSON {"url": URL}
  // ("{}" when empty); a URL or file name holding "&", "#", CR or LF is refused
  // (false, nothing written).
  QCoro::Task<bool> setVoiceInfo(std::string url, std::string fileName, int soundSwitch, int voiceType, bool play);
  // Keeps the whole reply.
  QCoro::Task<bool> getVoiceInfo(int voiceType);

  std::optional<ReplyMap> soundData;
};

}  // namespace device
