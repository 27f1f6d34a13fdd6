// The controller of "/home": the tab operations (BottomBarLogic), the Store update
// badge, desktop notification clicks and the title-bar menu's dismissal.
#pragma once

#include <QCoroTask>
#include <string>

#include "core/clock.h"
#include "core/rx.h"
#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "pages/services/main_window_services.h"

namespace pages {

struct AppHomeState {
  static constexpr const char* kTypeName = "AppHomeState";
  core::Rx<int> barCurrentIndex{0};
  core::Rx<bool> showAppUpdatePoint{false};
};

enum HomeTab { kLiveTab = 0, kDeviceManageTab = 1, kCloudPlayTab = 2, kLocalPlayTab = 3, kAddDeviceTab = 4 };
constexpr int kHomeTabCount = 5;

// The tab operations; the home controller registers itself under this name.
class BottomBarLogic {
 public:
  static constexpr const char* kTypeName = "BottomBarLogic";
  virtual ~BottomBarLogic() = default;
  // Switches to tab 0-4 (see the tab table); completes when the switch is done.
  virtual QCoro::Task<void> updateCurrPage(int index) = 0;
  virtual core::Rx<int>& barCurrentIndex() = 0;
};

class AppHomeLogic : public core::SuperPutController<AppHomeState>, public BottomBarLogic {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppHomeLogic";
  static constexpr std::chrono::milliseconds kMarkRefreshDelay{3000};
  static constexpr std::chrono::milliseconds kNotificationRetry{120};
  static constexpr int kNotificationRetries = 10;

  AppHomeLogic();

  void onInit() override;
  void onClose() override;

  QCoro::Task<void> updateCurrPage(int index) override;
  core::Rx<int>& barCurrentIndex() override { return state().barCurrentIndex; }

  // A desktop notification's click: the live tab, then the device's live view.
  QCoro::Task<void> openLivePreviewFromNotification(NotificationTarget target);
  // Pops the title-bar menu when it is open.
  static void dismissPopMenu();

 private:
  void refreshMarks(int tab);
  QCoro::Task<void> openWhenLivePreviewExists(NotificationTarget target, int attempt);

  core::TimerHandle mark_update_timer_;
  core::Subscription app_update_badge_worker_;
  bool badge_worker_started_ = false;
  bool app_update_badge_check_started_ = false;
};

// Registers the factory of AppHomeLogic (lazy).
void AppHomeBinding();

}  // namespace pages
