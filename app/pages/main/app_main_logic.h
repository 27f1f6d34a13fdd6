// The controller of "/main": it lives as long as the main window and owns what no other
// page owns: the window's first shape, the start-up decision (automatic sign-in or the
// login page), saving the size while the user resizes, closing the window, the exit
// sequence and the reaction to a sign-in the cloud revoked.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/rx.h"
#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "shell/startup/services/page_share_services.h"

namespace shell {
class StartupWindow;
}

namespace pages {

struct AppMainState {
  static constexpr const char* kTypeName = "AppMainState";
  core::Rx<bool> loading{true};
};

class AppMainLogic : public core::SuperPutController<AppMainState> {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppMainLogic";
  static constexpr std::chrono::milliseconds kResizeSaveDelay{300};
  static constexpr std::chrono::milliseconds kRevokeLimit{3000};
  static constexpr int kRevokeTimedOutStatus = -5;
  static constexpr std::chrono::milliseconds kDialogPoll{1000};
  static constexpr std::chrono::milliseconds kRestartDelay{2000};

  // `window` is the main window's hold (the start-up's); null in a process without one.
  explicit AppMainLogic(shell::StartupWindow* window);

  void onInit() override;
  void onClose() override;

  // The start-up decision; a second call while one runs does nothing.
  QCoro::Task<void> initPage();
  // Called by the account provider when the cloud reports the sign-in as no longer valid.
  void userSignInExpired();

  // Window events: resizing goes on (the save waits 300 ms), resizing ended (at once).
  void onWindowResize();
  void onWindowResized();
  // A close request of the window; a second one while one is handled does nothing.
  QCoro::Task<void> onWindowClose();
  // The exit sequence: runs once and always ends the process with 0 after releasing
  // the lock port.
  QCoro::Task<void> exitApplication();

  bool isInitializingAuth() const { return initializing_auth_; }

  // A page-share receiver waits for approval: the window comes back (out of the tray
  // and of full screen) and the management dialog opens with the notice highlighted.
  QCoro::Task<void> onPageShareApproval(shell::PageShareApprovalNotice notice);
  // The management dialog's locate action: the live tab, then the live page shows it.
  static QCoro::Task<bool> locatePageShareSession(std::string sessionId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> initWindow();
  QCoro::Task<void> revokeCachedLoginBeforeLogin();
  QCoro::Task<void> saveWindowState();
  QCoro::Task<void> showExpiredDialog();
  void continueSignInExpired();
  void scheduleSizeSave(std::chrono::milliseconds delay);
  void openRoute(const char* name);

  shell::StartupWindow* window_;
  bool initializing_auth_ = false;
  bool closing_window_ = false;
  bool exiting_application_ = false;
  bool check_dialog_open_flag_ = false;
  core::TimerHandle resize_save_timer_;
  core::TimerHandle dialog_poll_timer_;
  core::Subscription page_share_approval_subscription_;
  bool approval_subscribed_ = false;
};

// Registers the factory of AppMainLogic (lazy; a new one after a deletion) for `window`.
void AppMainBinding(shell::StartupWindow* window);

}  // namespace pages
