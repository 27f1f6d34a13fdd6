// What the AI command service reads of the rest of the process: the edition's switch,
// the signed-in user, the settings box, the application name, the app-data folder and
// the runner's messenger. Tests install their own.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace core {
class KvStore;
}
namespace engine {
class BinaryMessenger;
}

namespace ai_command {

struct AiCommandEnvironment {
  std::function<bool()> brandEnabled;
  std::function<std::optional<int64_t>()> userId;  // the user held in memory
  std::function<core::KvStore*()> settingsBox;     // "RUVAppSettings"
  std::function<std::string()> appName;            // of the package information
  std::function<QString()> appDataPath;
  std::function<engine::BinaryMessenger*()> messenger;

  static AiCommandEnvironment processDefaults();
  // The installed environment (the process's until a test installs another).
  static AiCommandEnvironment& current();
  static void install(AiCommandEnvironment environment);
};

}  // namespace ai_command
