// What the system settings controller and its parts reach outside themselves. The
// process's form reads the locator, the start-up's stores and the edition; tests fill
// their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/overlay_messages.h"
#include "pages/app_system_settings/account_dialogs.h"
#include "pages/app_system_settings/ai_command_dialogs.h"
#include "pages/app_system_settings/avatar_dialogs.h"
#include "pages/app_system_settings/storage_dialogs.h"
#include "pages/app_system_settings/system_settings_desktop.h"
#include "translations/ui_locale.h"

namespace core {
class KvStore;
}
namespace model {
class IUserProvider;
class ILanguageProvider;
}  // namespace model

namespace shell {
class IAiCommandService;
}

namespace pages {

struct SystemSettingsEnvironment {
  std::shared_ptr<ISystemSettingsDesktop> desktop;
  std::shared_ptr<IStorageDialogs> storageDialogs;
  std::shared_ptr<IAccountDialogs> accountDialogs;
  std::shared_ptr<IAvatarDialogs> avatarDialogs;
  // The shared log folder "KQLog" of the app-data folder.
  std::function<QString()> logFolder;
  std::function<core::KvStore*()> preferences;
  std::function<model::IUserProvider*()> users;
  std::function<model::ILanguageProvider*()> languages;
  std::function<std::string()> packageAppName;
  std::function<std::string()> storeId;  // the edition's Store id
  std::function<std::string()> partnerUrl;
  std::function<std::string()> wideviewUrl;  // the settings banner's page
  std::function<std::optional<shell::UiLocale>()> uiLocale;
  std::function<shell::UiLocale()> systemLocale;
  // The loading indicator's toast of that mark.
  std::function<void(core::LoadingIndicator::Mark mark, const QString& message)> toast;
  // The loading indicator's status with its spinner (or a ring filled to `progress`),
  // and its end.
  std::function<void(const QString& status, std::optional<double> progress)> showStatus;
  std::function<void()> dismissStatus;
  // The AI command service (never null) and whether the edition allows it.
  std::function<shell::IAiCommandService*()> aiCommand;
  std::function<bool()> aiCommandAllowed;
  std::shared_ptr<IAiCommandDialogs> aiCommandDialogs;
  std::function<void(const QString& text)> setClipboardText;

  static SystemSettingsEnvironment processDefaults();
};

}  // namespace pages
