/*
 * Switches the main window between its five tabs and ties the update badge, the desktop
 * notifications and the playback day marks to the home controller's life. A switch first does the
 * work of its tab, such as awaiting the player's mode, and writes barCurrentIndex last, so its
 * listeners change after that work. A notification click leaves full screen, takes the same switch
 * to the live tab and then waits for the live view's controller. The controller can be gone after
 * a wait, so its coroutines take a guard beforehand and check it before using members again.
 */
#include "pages/home/app_home_logic.h"

#include "core/coro.h"
#include "core/navigator.h"
#include "logging/kq_log.h"
#include "pages/chrome/app_setting_menu.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/services/page_controls.h"
#include "shell/brand/app_global.h"
#include "shell/startup/console.h"
#include "shell/startup/services/startup_services.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using widgets::DesktopPlayMode;
using widgets::DeviceVideoSyncService;

DeviceVideoSyncService* syncService() { return core::tryFind<DeviceVideoSyncService>(); }

void switchSync(DesktopPlayMode mode) {
  if (auto* sync = syncService()) sync->switchPlayMode(mode);
}

}  // namespace

AppHomeLogic::AppHomeLogic() {
  lazyPut<BottomBarLogic>(*this);
  if (!core::Locator::global().isRegistered<DeviceVideoSyncService>())
    core::Locator::global().put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>(), {}, true);
}

void AppHomeLogic::onInit() {
  SuperPutController::onInit();
  auto& services = MainWindowServices::instance();
  core::launch(shell::StartupServices::instance().aiCommand->startIfEnabled(), "AI command sync with the user");
  // The notification service does not belong to this controller, so the handler holds a guard: a
  // click after the controller is gone does nothing.
  services.notifications->setClickHandler([self = core::guard(this)](const NotificationTarget& target) {
    if (self) core::launch(self->openLivePreviewFromNotification(target), "notification click");
  });
  if (!badge_worker_started_) {
    badge_worker_started_ = true;
    auto& badge = services.storeBadge->appUpdateBadgeVisible();
    state().showAppUpdatePoint.set(badge.value());
    app_update_badge_worker_ = badge.listen([this](const bool& on) { state().showAppUpdatePoint.set(on); });
  }
  core::launch(services.notifications->startForCurrentUser(), "desktop notifications");
  if (!app_update_badge_check_started_) {
    app_update_badge_check_started_ = true;
    core::launch(services.storeBadge->checkNewVersionAvailableForBadge(shell::AppGlobal::brandConfig().microsoftStoreId),
                 "Store update badge check");
  }
}

void AppHomeLogic::onClose() {
  auto& services = MainWindowServices::instance();
  services.storeBadge->clearAppUpdateBadge();
  state().showAppUpdatePoint.set(false);
  services.notifications->setClickHandler(nullptr);
  services.notifications->stop();
  app_update_badge_worker_.cancel();
  mark_update_timer_.cancel();
  SuperPutController::onClose();
}

// Any tab but local playback refreshes the cloud marks, so callers pass one of the two playback
// tabs. Nothing happens while the tab's control is not registered.
void AppHomeLogic::refreshMarks(int tab) {
  if (tab == kLocalPlayTab) {
    if (auto* devices = core::tryFind<IDeviceListControl>()) core::launch(devices->updateAllRecordTypeSearchDate(), "record day marks");
  } else if (auto* cloud = core::tryFind<ICloudPlayControl>()) {
    core::launch(cloud->updateAllCloudSearchDate(), "cloud day marks");
  }
}

QCoro::Task<void> AppHomeLogic::updateCurrPage(int index) {
  if (index < 0 || index >= kHomeTabCount) co_return;
  auto self = core::guard(this);
  IPlayerControl& player = *MainWindowServices::instance().player;
  switch (index) {
    case kAddDeviceTab:
      // The add-device tab can be refused: on false the switch ends before barCurrentIndex is
      // written, and the current tab stays. Without a registered preview there is nothing to ask.
      if (auto* preview = core::tryFind<ILivePreviewControl>()) {
        const bool go = co_await preview->confirmSortBeforeAddDevicePage();
        CORE_GUARD_OR_RETURN(self);
        if (!go) co_return;
      }
      break;
    case kLiveTab:
      // The player's modes are 0 for live, 1 for local and 2 for cloud playback; the sync service
      // follows once the player has changed.
      co_await player.setCurrentMode(0);
      CORE_GUARD_OR_RETURN(self);
      switchSync(DesktopPlayMode::livePlayMode);
      break;
    case kDeviceManageTab:
      switchSync(DesktopPlayMode::deviceSetsMode);
      break;
    case kLocalPlayTab:
    case kCloudPlayTab: {
      const bool local = index == kLocalPlayTab;
      co_await player.setCurrentMode(local ? 1 : 2);
      CORE_GUARD_OR_RETURN(self);
      switchSync(local ? DesktopPlayMode::recordPlayMode : DesktopPlayMode::cloudPlayMode);
      // A pending refresh would still be for the playback tab chosen before, so it is dropped
      // first. The marks are then refreshed at once and again after 3000 ms, which also reaches a
      // control that was not yet registered the first time.
      mark_update_timer_.cancel();
      refreshMarks(index);
      mark_update_timer_ = core::Clock::instance().singleShot(kMarkRefreshDelay, this, [this, index] { refreshMarks(index); });
      break;
    }
    default:
      break;
  }
  state().barCurrentIndex.set(index);
}

QCoro::Task<void> AppHomeLogic::openLivePreviewFromNotification(NotificationTarget target) {
  if (QString::fromStdString(target.deviceId).trimmed().isEmpty()) co_return;
  auto self = core::guard(this);
  if (FullscreenController* fullscreen = FullscreenController::registered(); fullscreen && fullscreen->isFullscreen.value()) {
    // A failed exit from full screen is swallowed, so the click still opens the live tab.
    try {
      co_await fullscreen->exitFullscreen();
    } catch (...) {
    }
    CORE_GUARD_OR_RETURN(self);
  }
  co_await updateCurrPage(kLiveTab);
  CORE_GUARD_OR_RETURN(self);
  auto open = openWhenLivePreviewExists(std::move(target), 0);
  co_await std::move(open);
}

// Looks for the live view's controller until it is registered. From attempt 0 that is up to 11
// lookups with 10 waits of 120 ms between them, about 1.2 s, and then it gives up without a
// message. Once found, the controller is asked one time; a false answer is logged, not retried.
QCoro::Task<void> AppHomeLogic::openWhenLivePreviewExists(NotificationTarget target, int attempt) {
  auto self = core::guard(this);
  for (int retry = attempt;; ++retry) {
    if (auto* preview = core::tryFind<ILivePreviewControl>()) {
      auto open = preview->openLivePreviewFromNotification(target.deviceId, target.channel.value_or(-1));
      const bool opened = co_await std::move(open);
      if (!opened)
        shell::consoleError(QStringLiteral("桌面通知点击未能定位直播设备: %1, channel=%2")
                                .arg(QString::fromStdString(target.deviceId))
                                .arg(target.channel.value_or(-1)));
      co_return;
    }
    if (retry >= kNotificationRetries) co_return;
    co_await core::sleepFor(kNotificationRetry);
    CORE_GUARD_OR_RETURN(self);
  }
}

void AppHomeLogic::dismissPopMenu() {
  core::Navigator* root = core::Navigator::root();
  // Pops for as long as the menu is the top route, so copies stacked on each other go too. A
  // refused pop must end the loop, or it would meet the same top route again without end.
  while (root && root->top() && root->top()->name == QLatin1String(AppSetting::kRouteName)) {
    if (!root->pop()) break;
  }
}

void AppHomeBinding() {
  core::Locator::global().lazyPut<AppHomeLogic>([] { return std::make_shared<AppHomeLogic>(); });
}

}  // namespace pages
