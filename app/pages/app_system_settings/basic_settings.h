// The system settings' plain switches: the language's name, auto sign-in, start at
// sign-in, desktop notifications, the remembered close action, the desktop shortcut,
// the Store check, the banner and the category highlight. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>

#include "core/result.h"
#include "pages/app_system_settings/app_system_settings_state.h"
#include "pages/app_system_settings/system_settings_environment.h"

namespace pages {

class WideviewLogic;

class BasicSettings : public QObject {
 public:
  static constexpr const char* kAutoLoginKeyPrefix = "tolmek_PC-RUVO_isAutoLogin_";

  BasicSettings(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment);

  void updateLanguageDisplayString();
  void readAutoLogin();
  void setAutoLogin(bool enabled);
  void readLaunchAtStartup();
  void setAutoLaunch(bool enabled);
  QCoro::Task<void> readDesktopShortcut();
  QCoro::Task<void> refreshDesktopShortcutState();
  QCoro::Task<void> onClickCreateDesktopShortcut();
  QCoro::Task<void> readDesktopNotification();
  QCoro::Task<void> setDesktopNotificationEnabled(bool enabled);
  void refreshTrayCloseActionState();
  void onClickClearTrayCloseActionPreference();
  QCoro::Task<void> onClickCheckAppUpdate();
  // In the "Zelmora" edition the partner's site ("Could not launch <address>" when no
  // browser opens it), in every other the banner's own action.
  [[nodiscard]] core::Result<> openBannerUrl(WideviewLogic& banner);
  void updateSelectedCategoryOnScroll();

 private:
  std::shared_ptr<AppSystemSettingsState> state_;
  SystemSettingsEnvironment& environment_;
};

}  // namespace pages
