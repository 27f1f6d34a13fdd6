// The signed-in user's switch of outside AI control, in the settings box under
// "ai_command_pipe_enabled_user_<id>". Reads never throw (an error reads as off).
#pragma once

#include <optional>
#include <string>

namespace ai_command {

class AiCommandSettings {
 public:
  static constexpr const char* kUserKeyPrefix = "ai_command_pipe_enabled_user_";
  static constexpr const char* kOldKey = "ai_command_pipe_enabled";

  static bool isSupported();
  static std::optional<std::string> currentUserId();
  static bool isEnabled();
  // Deletes the old all-users key and stores the user's switch (off in an edition
  // without the feature). Throws std::runtime_error when the box cannot be written.
  static void setEnabled(bool value);
};

}  // namespace ai_command
