#include "pages/services/main_window_services.h"

namespace pages {
namespace {

class NoTray final : public ITrayWindowService {
 public:
  QCoro::Task<void> initialize(std::function<void()>) override { co_return; }
  QCoro::Task<MainWindowCloseResult> resolveMainWindowCloseResult() override { co_return MainWindowCloseResult::exit; }
  QCoro::Task<void> hideMainWindowToTray() override { co_return; }
  QCoro::Task<void> showMainWindow() override { co_return; }
  QCoro::Task<void> dispose() override { co_return; }
};

class UninitialisedPlayer final : public IPlayerControl {
 public:
  QCoro::Task<void> setCurrentMode(int) override { co_return; }
  QCoro::Task<int64_t> renderScene(int, int, int64_t) override { co_return int64_t(-1); }
  QCoro::Task<void> unregisterScene(int64_t, int64_t) override { co_return; }
};

class NoNotifications final : public IDesktopNotificationService {
 public:
  void setClickHandler(std::function<void(const NotificationTarget&)>) override {}
  QCoro::Task<void> startForCurrentUser() override { co_return; }
  void stop() override {}
};

class NoStoreBadge final : public IStoreBadgeService {
 public:
  core::Rx<bool>& appUpdateBadgeVisible() override { return visible_; }
  QCoro::Task<bool> checkNewVersionAvailableForBadge(std::string) override { co_return false; }
  void clearAppUpdateBadge() override { visible_.set(false); }

 private:
  core::Rx<bool> visible_{false};
};

class NoShortcutPrompt final : public IDesktopShortcutService {
 public:
  QCoro::Task<void> maybePromptOnFirstLaunch() override { co_return; }
};

}  // namespace

MainWindowServices MainWindowServices::standIns() {
  return {std::make_shared<NoTray>(), std::make_shared<UninitialisedPlayer>(), std::make_shared<NoNotifications>(),
          std::make_shared<NoStoreBadge>(), std::make_shared<NoShortcutPrompt>()};
}

MainWindowServices& MainWindowServices::instance() {
  static MainWindowServices services = standIns();
  return services;
}

}  // namespace pages
