// What the system settings change on the desktop: start at sign-in, desktop
// notifications, the main window's remembered close action, the desktop shortcut, the
// Store check and the browser. The process's form goes to the desktop services; tests
// put a recording one in. UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <string>

#include "core/result.h"

namespace pages {

class ISystemSettingsDesktop {
 public:
  virtual ~ISystemSettingsDesktop() = default;

  virtual bool isLaunchAtStartupEnabled() = 0;
  [[nodiscard]] virtual core::Result<> setLaunchAtStartup(bool enabled) = 0;

  virtual QCoro::Task<bool> isNotificationEnabled() = 0;
  // False when refused (no user signed in, no notifier).
  virtual QCoro::Task<bool> setNotificationEnabled(bool enabled) = 0;

  virtual bool isCloseActionRemembered() = 0;
  virtual QString closeActionLabel() = 0;
  [[nodiscard]] virtual bool clearCloseAction() = 0;

  virtual QCoro::Task<void> loadShortcutBrand() = 0;
  virtual std::string shortcutDisplayName() = 0;
  virtual QCoro::Task<bool> shortcutExists() = 0;
  // Shows its own success or failure toast.
  virtual QCoro::Task<bool> createShortcut() = 0;

  virtual QCoro::Task<void> checkStoreUpdate(std::string storeId) = 0;
  [[nodiscard]] virtual bool openUrl(const QUrl& url) = 0;

  // The desktop services of the main window, the Store update service of the start-up
  // and an autostart entry for the package's app name and the running executable.
  static std::shared_ptr<ISystemSettingsDesktop> processDefault();
};

}  // namespace pages
