// What the account and configuration client takes from the rest of the process: its
// settings, the app information, the preferences, the runner's time zone, the UI
// locale, the platform's system information and host name, and the advertising id.
// The process defaults use the real services; tests give their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cloud_api/app_web_api/cloud_settings.h"
#include "cloud_api/app_web_client/client_headers.h"
#include "core/result.h"
#include "platform/app_info.h"
#include "translations/ui_locale.h"

namespace cloud_api {

class ClientPreferences;

struct AppWebClientEnvironment {
  CloudSettings settings;
  std::function<QCoro::Task<core::Result<platform::AppInfo>>()> appInfo;
  // Null: the process's (processClientPreferences()) at each use.
  std::shared_ptr<ClientPreferences> preferences;
  // The IANA name of the local time zone, from the runner.
  std::function<QCoro::Task<core::Result<std::string>>()> localTimeZone;
  // The UI's locale; null: the translations' current locale (the language provider's
  // web language).
  std::function<std::optional<shell::UiLocale>()> uiLocale;
  // None when the platform's information cannot be read.
  std::function<std::optional<SystemInfo>()> systemInfo;
  std::function<std::string()> localHostName;
  // The advertising id (none on this platform).
  std::function<std::optional<std::string>()> advertisingId;

  // The real services of this process: on Linux the system information comes from
  // QSysInfo (product version, kernel version as the build number, pretty product
  // name, host name).
  static AppWebClientEnvironment processDefaults();
};

}  // namespace cloud_api
