#include "pages/services/main_window_services.h"

#include "core/coro.h"
#include "pages/services/desktop_dialogs.h"
#include "pages/services/store_update_dialogs.h"
#include "services/policy/client_policy_service.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "services/store/store_update_service.h"
#include "shell/startup/services/startup_services.h"

namespace pages {
namespace {

class UninitialisedPlayer final : public IPlayerControl {
 public:
  QCoro::Task<void> setCurrentMode(int) override { co_return; }
  QCoro::Task<int64_t> renderScene(int, int, int64_t) override { co_return int64_t(-1); }
  QCoro::Task<void> unregisterScene(int64_t, int64_t) override { co_return; }
};

// The home page's badge, from the process's Store update service.
class StoreUpdateBadge final : public IStoreBadgeService {
 public:
  explicit StoreUpdateBadge(std::shared_ptr<services::StoreUpdateService> service) : service_(std::move(service)) {}
  core::Rx<bool>& appUpdateBadgeVisible() override { return service_->appUpdateBadgeVisible(); }
  QCoro::Task<bool> checkNewVersionAvailableForBadge(std::string storeId) override {
    return service_->checkNewVersionAvailableForBadge(std::move(storeId));
  }
  void clearAppUpdateBadge() override { service_->clearAppUpdateBadge(); }

 private:
  std::shared_ptr<services::StoreUpdateService> service_;
};

QCoro::Task<bool> askInstall(QString title, QString text, QString cancel, QString confirm) {
  auto asked = askInstallStoreUpdate(std::move(title), std::move(text), std::move(cancel), std::move(confirm));
  const std::optional<bool> answer = co_await std::move(asked);
  co_return answer.value_or(true);  // without a window there is no one to ask
}

// The process's Store update service with this page family's dialogs.
std::shared_ptr<services::StoreUpdateService> processStoreUpdate() {
  static const auto service = [] {
    auto made = std::make_shared<services::StoreUpdateService>(services::StoreUpdateEnvironment::processDefaults());
    services::StoreUpdateService* raw = made.get();
    made->environment().openProgressDialog = [raw] { return openStoreUpdateProgressDialog(*raw); };
    made->environment().closeProgressDialog = [] { closeStoreUpdateProgressDialog(); };
    made->environment().askInstall = askInstall;
    made->environment().notify = [raw](const QString& title, const QString& message, const QString& buttonText,
                                       const QString& storeLink) {
      auto* desktop = dynamic_cast<services::DesktopNotificationService*>(MainWindowServices::instance().notifications.get());
      if (!desktop) return;
      const bool withButton = !storeLink.trimmed().isEmpty();
      std::function<void()> open;
      if (withButton) open = [raw, storeLink] { (void)raw->environment().openUrl(storeLink); };
      core::launch(desktop->showAppNotification("store_update", title, message, withButton ? buttonText : QString(),
                                                std::move(open)),
                   "store update notification");
    };
    return made;
  }();
  return service;
}

QCoro::Task<void> showMainWindowOfProcess() { co_await MainWindowServices::instance().tray->showMainWindow(); }

QCoro::Task<services::CloseActionQuestion> askCloseAction() { return askMainWindowCloseAction(); }

QCoro::Task<std::optional<bool>> askShortcut(QString title, QString text) {
  return askCreateDesktopShortcut(std::move(title), std::move(text));
}

QCoro::Task<bool> showNotice(services::ClientServerNotice notice, bool primaryCloses,
                             std::function<QCoro::Task<void>()> onPrimary) {
  return showServerNoticeDialog(std::move(notice), primaryCloses, std::move(onPrimary));
}

}  // namespace

MainWindowServices MainWindowServices::processDefaults() {
  auto tray = std::make_shared<services::TrayWindowService>(services::TrayWindowEnvironment::processDefaults());
  tray->setCloseQuestion(askCloseAction);
  auto shortcut = std::make_shared<services::DesktopShortcutService>(services::DesktopShortcutEnvironment::processDefaults());
  shortcut->setQuestion(askShortcut);
  auto notifications = std::make_shared<services::DesktopNotificationService>(
      services::DesktopNotificationEnvironment::processDefaults(showMainWindowOfProcess));
  return {tray, std::make_shared<UninitialisedPlayer>(), notifications, std::make_shared<StoreUpdateBadge>(processStoreUpdate()), shortcut};
}

MainWindowServices& MainWindowServices::instance() {
  static MainWindowServices services = processDefaults();
  return services;
}

void installDesktopServices() {
  auto policy = std::make_shared<services::ClientPolicyService>(services::ClientPolicyEnvironment::processDefaults());
  policy->setNoticePresenter(showNotice);
  shell::StartupServices::instance().clientPolicy = policy;
  shell::StartupServices::instance().storeUpdate = processStoreUpdate();
  services::AppStorageDirectoryMapper::installVideoCacheFolderResolver();
}

}  // namespace pages
