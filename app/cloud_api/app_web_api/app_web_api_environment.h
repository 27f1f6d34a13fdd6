// What the main API client takes from the rest of the process: its settings, the
// app information, the stored preferences, the signed-in user, the runner's time
// zone and the messenger of the outside plugins. The process defaults use the real
// services; tests give their own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cloud_api/app_web_api/cloud_settings.h"
#include "platform/app_info.h"
#include "core/result.h"

namespace engine {
class BinaryMessenger;
}
namespace core {
class SecretProtector;
}
namespace platform {
struct UserInfo;
}

namespace cloud_api {

class PreferenceReader;

struct AppWebApiEnvironment {
  CloudSettings settings;
  // The app information (Part of the app-information binding).
  std::function<QCoro::Task<core::Result<platform::AppInfo>>()> appInfo;
  // The stored preferences; null: the process's (processPreferences()) at each use.
  std::shared_ptr<const PreferenceReader> preferences;
  // The signed-in user or null; may throw when the stored record cannot be read.
  std::function<std::shared_ptr<platform::UserInfo>()> currentUser;
  // The IANA name of the local time zone, from the runner.
  std::function<QCoro::Task<core::Result<std::string>>()> localTimeZone;
  // The messenger of the outside plugins ("encry_3des"); null: the platform messenger.
  engine::BinaryMessenger* messenger = nullptr;
  // Protects the response cache's disk entries; null: the process-wide protector.
  std::shared_ptr<const core::SecretProtector> cacheProtector;
  // Release builds add no logging interceptor.
  bool releaseBuild = true;

  // The real services of this process.
  static AppWebApiEnvironment processDefaults();
};

}  // namespace cloud_api
