#include "ai_command/ai_command_environment.h"

#include "platform/platform_messenger.h"
#include "platform/user_manager.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/cross_platform_paths.h"

namespace ai_command {

AiCommandEnvironment AiCommandEnvironment::processDefaults() {
  AiCommandEnvironment environment;
  environment.brandEnabled = [] { return shell::AppGlobal::brandConfig().enableAiCommand; };
  environment.userId = []() -> std::optional<int64_t> {
    const auto user = platform::UserManager::getInstance().currentUser();
    if (!user) return std::nullopt;
    return user->id;
  };
  environment.settingsBox = [] { return shell::AppStores::settingsBox(); };
  environment.appName = [] { return shell::AppGlobal::packageInfo().appName; };
  environment.appDataPath = [] { return shell::CrossPlatformPaths::getAppDataPath(); };
  environment.messenger = [] { return platform::platformMessenger(); };
  return environment;
}

AiCommandEnvironment& AiCommandEnvironment::current() {
  static AiCommandEnvironment environment = processDefaults();
  return environment;
}

void AiCommandEnvironment::install(AiCommandEnvironment environment) { current() = std::move(environment); }

}  // namespace ai_command
