/*
 * Carries out the settings' desktop actions by forwarding them to the services of the main window
 * and of the start-up. Each call looks its service up anew and casts it down to the concrete type;
 * when it is absent or of another type, the method answers with a neutral value instead of
 * failing. Only the autostart entry belongs to the object itself.
 */
#include "pages/app_system_settings/system_settings_desktop.h"

#include <QCoreApplication>

#include "pages/services/main_window_services.h"
#include "services/policy/client_policy_service.h"
#include "services/autostart/launch_at_startup.h"
#include "services/store/store_update_service.h"
#include "shell/brand/app_global.h"
#include "shell/startup/services/startup_services.h"
#include "translations/tr.h"

namespace pages {

namespace {

class ProcessSystemSettingsDesktop final : public ISystemSettingsDesktop {
 public:
  // Name and path are read once, here, so the application object must exist and the package info
  // be filled before processDefault() is called.
  ProcessSystemSettingsDesktop()
      : autostart_(QString::fromStdString(shell::AppGlobal::packageInfo().appName),
                   QCoreApplication::applicationFilePath()) {}

  bool isLaunchAtStartupEnabled() override { return autostart_.isEnabled(); }
  core::Result<> setLaunchAtStartup(bool enabled) override {
    return enabled ? autostart_.enable() : autostart_.disable();
  }

  QCoro::Task<bool> isNotificationEnabled() override {
    auto* service = notifications();
    if (!service) co_return false;
    co_return co_await service->isEnabledForCurrentUser();
  }
  QCoro::Task<bool> setNotificationEnabled(bool enabled) override {
    auto* service = notifications();
    if (!service) co_return false;
    co_return co_await service->setEnabledForCurrentUser(enabled);
  }

  bool isCloseActionRemembered() override {
    auto* service = tray();
    // A missing tray service counts as nothing remembered, which agrees with the "ask every time"
    // label below.
    return service && service->rememberedCloseAction().has_value();
  }
  QString closeActionLabel() override {
    auto* service = tray();
    return service ? service->rememberedCloseActionLabel() : shell::trKey("每次询问");
  }
  bool clearCloseAction() override {
    auto* service = tray();
    // False means either that there is no tray service or that the service did not clear the
    // action.
    return service && service->clearRememberedCloseAction();
  }

  QCoro::Task<void> loadShortcutBrand() override {
    if (auto* service = shortcut()) co_await service->loadConfiguredBrand();
  }
  std::string shortcutDisplayName() override {
    auto* service = shortcut();
    return service ? service->shortcutDisplayName() : std::string();
  }
  QCoro::Task<bool> shortcutExists() override {
    auto* service = shortcut();
    if (!service) co_return false;
    co_return co_await service->exists();
  }
  QCoro::Task<bool> createShortcut() override {
    auto* service = shortcut();
    if (!service) co_return false;
    co_return co_await service->create();
  }

  // The id is taken by value because the coroutine may suspend; a reference could dangle by then.
  // Without the service it completes at once and reports nothing.
  QCoro::Task<void> checkStoreUpdate(std::string storeId) override {
    auto* service = dynamic_cast<services::StoreUpdateService*>(shell::StartupServices::instance().storeUpdate.get());
    if (service) co_await service->checkAndInstallFromSettings(std::move(storeId));
  }
  // Web links go through the client policy's opener, which opens http and https only.
  bool openUrl(const QUrl& url) override {
    auto* policy = dynamic_cast<services::ClientPolicyService*>(shell::StartupServices::instance().clientPolicy.get());
    // Without the policy service the link is refused; there is no fallback that opens it directly.
    return policy && policy->openExternalUrl(url.toString().toStdString());
  }

 private:
  // The pointer is borrowed and not kept between calls, so a service set after this object was
  // made is still found.
  static services::DesktopNotificationService* notifications() {
    return dynamic_cast<services::DesktopNotificationService*>(MainWindowServices::instance().notifications.get());
  }
  static services::TrayWindowService* tray() {
    return dynamic_cast<services::TrayWindowService*>(MainWindowServices::instance().tray.get());
  }
  static services::DesktopShortcutService* shortcut() {
    return dynamic_cast<services::DesktopShortcutService*>(MainWindowServices::instance().shortcut.get());
  }

  services::LaunchAtStartup autostart_;
};

}  // namespace

std::shared_ptr<ISystemSettingsDesktop> ISystemSettingsDesktop::processDefault() {
  return std::make_shared<ProcessSystemSettingsDesktop>();
}

}  // namespace pages
