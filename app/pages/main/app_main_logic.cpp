/*
 * Drives the main window from start-up to process exit: it sets up the tray and close handling,
 * picks the first page, and reacts to sign-in expiry and page-share approvals. Initialisation is
 * deferred by one event-loop turn, and it launches the start-up decision only after the tray is
 * ready. Most work runs in coroutines that can outlive the object, so they hold a guard and check
 * it after an await before touching members again. Boolean flags keep the start-up, close, exit
 * and expiry flows from running twice at once. Both the tray's exit callback and a close request
 * can end in the same exit sequence, which saves window state before tearing anything down.
 */
#include "pages/main/app_main_logic.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <exception>

#include "core/coro.h"
#include "core/dialogs.h"
#include "core/navigator.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "model/interface/sign_in_state.h"
#include "model/view_model/main_window_size.h"
#include "model/records/user_model.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/home/app_home_logic.h"
#include "pages/main/sign_in_expired_dialog.h"
#include "pages/services/main_window_services.h"
#include "pages/services/page_controls.h"
#include "shell/startup/await_within.h"
#include "shell/startup/port_lock_manager.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/restart_app.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/startup_window.h"
#include "shell/startup/window_state_manager.h"
#include "stores/preferences.h"

namespace pages {
namespace {

// Serves as minimum, initial and maximum size at once, so the window stays fixed at 900 by 560
// until some code changes those limits.
constexpr QSize kFirstWindowSize{900, 560};

// Resets a flag on every way out of a coroutine.
struct FlagReset {
  // Becomes null when the object is destroyed. The flag lives inside that object, so the
  // destructor must not write through the pointer after that.
  QPointer<AppMainLogic> owner;
  bool* flag;
  ~FlagReset() {
    if (owner) *flag = false;
  }
};

std::string errorText(const std::exception& error) { return error.what(); }

// Checks two sources, because a dialog can be a modal Qt widget or a non-page route on top of the
// root navigator. With no navigator or an empty stack, only the modal widget counts.
bool dialogIsOpen() {
  if (QApplication::activeModalWidget()) return true;
  const core::Navigator* root = core::Navigator::root();
  const core::Route* top = root ? root->top() : nullptr;
  return top && !top->isPage();
}

}  // namespace

AppMainLogic::AppMainLogic(shell::StartupWindow* window) : window_(window) {}

void AppMainLogic::onInit() {
  if (window_ && window_->window()) {
    QPointer<QWidget> window = window_->window();
    // Feeds eventFilter() below, which is how resizes of the window reach the delayed size save.
    window->installEventFilter(this);
    shell::WindowStateManager::instance().attach(nullptr, shell::qtWindowFrame(window), nullptr);
    // The AI area geometry measures its canvas on the main window's logical size.
    model::MainWindowSize::install([window]() -> model::LogicalSize {
      // The installed callback may be called after the window is gone; the tracked pointer is then
      // null and a default size is returned.
      if (!window) return {};
      return {double(window->width()), double(window->height())};
    });
  }
  core::launch(shell::WindowStateManager::instance().initialize(), "window state initialisation");
  SuperPutController::onInit();
  // Keeps a repeated onInit() from adding a second subscription, which would launch the approval
  // flow twice for one notice.
  if (!approval_subscribed_) {
    approval_subscribed_ = true;
    page_share_approval_subscription_ = shell::StartupServices::instance().pageShareSession->pendingApprovalNotices().listen(
        [self = core::guard(this)](const shell::PageShareApprovalNotice& notice) {
          if (self) core::launch(self->onPageShareApproval(notice), "page-share approval");
        });
  }
  // The rest waits for the next turn of the loop: the page is still being built.
  core::Clock::instance().singleShot(std::chrono::milliseconds(0), this,
                                    [this] { core::launch(initWindow(), "main window initialisation"); });
}

QCoro::Task<void> AppMainLogic::initWindow() {
  auto self = core::guard(this);
  auto trayReady = MainWindowServices::instance().tray->initialize([self] {
    if (self) core::launch(self->exitApplication(), "exit from the tray");
  });
  // Awaited before the close handler is installed, because onWindowClose() asks the tray what to
  // do.
  co_await std::move(trayReady);
  CORE_GUARD_OR_RETURN(self);
  // Close requests arrive here (the tray decides what a close means).
  if (window_) {
    window_->preventClose([self] {
      if (self) core::launch(self->onWindowClose(), "main window close");
    });
    if (QWidget* window = window_->window()) {
      window->setMinimumSize(kFirstWindowSize);
      window->resize(kFirstWindowSize);
      window->setMaximumSize(kFirstWindowSize);
    }
  }
  // What the framework's ready hook does: the decision, then the shortcut prompt.
  core::launch(initPage(), "start-up decision");
  core::launch(MainWindowServices::instance().shortcut->maybePromptOnFirstLaunch(), "desktop shortcut prompt");
}

// Cancels pending timers and the subscription so that none of them calls back into a closed
// object; the base class closes last.
void AppMainLogic::onClose() {
  resize_save_timer_.cancel();
  dialog_poll_timer_.cancel();
  page_share_approval_subscription_.cancel();
  if (window_ && window_->window()) window_->window()->removeEventFilter(this);
  SuperPutController::onClose();
}

bool AppMainLogic::eventFilter(QObject* watched, QEvent* event) {
  if (window_ && watched == window_->window() && event->type() == QEvent::Resize) onWindowResize();
  // The event is only observed: the base class result is passed on, so the window still handles
  // its own resize.
  return SuperPutController::eventFilter(watched, event);
}

void AppMainLogic::openRoute(const char* name) {
  // Without a root navigator the request is dropped silently.
  if (core::Navigator* root = core::Navigator::root()) root->pushNamed(QString::fromUtf8(name));
}

// Opens /home only when a cached user exists, automatic login is wanted, the last logout was not
// manual and the automatic sign-in succeeds. Every other outcome, including an exception, leads to
// /login unless the object has gone meanwhile.
QCoro::Task<void> AppMainLogic::initPage() {
  if (initializing_auth_) co_return;
  initializing_auth_ = true;
  auto self = core::guard(this);
  FlagReset reset{self, &initializing_auth_};
  try {
    auto* users = core::tryFind<model::IUserProvider>();
    if (!users) throw std::runtime_error("no account provider registered");
    // Registered before the first await, so an expiry reported while the sign-in is still being
    // checked also reaches the handler.
    users->listenUserSignInExpired([self] {
      if (self) self->userSignInExpired();
    });
    const bool signedIn = co_await users->hasUserSignIn();
    CORE_GUARD_OR_RETURN(self);
    std::shared_ptr<model::UserModel> user;
    if (signedIn) {
      user = co_await users->getSignUser();
      CORE_GUARD_OR_RETURN(self);
    }
    if (!user) {
      openRoute("/login");
      co_return;
    }
    auto& preferences = stores::Preferences::instance();
    const bool autoLogin = preferences.get(stores::keys::autoLoginWanted, user->account).value_or(false);
    const bool manualLogout = preferences.get(stores::keys::manualLogout, user->account).value_or(false);
    // A preference that was never stored reads as false. So an account with neither value goes to
    // the login page, and one with autoLogin true and manualLogout true does too.
    if (!autoLogin || manualLogout) {
      co_await revokeCachedLoginBeforeLogin();
      CORE_GUARD_OR_RETURN(self);
      openRoute("/login");
      co_return;
    }
    const model::SignInState state = co_await users->autoSignIn(user->userId, 0);
    CORE_GUARD_OR_RETURN(self);
    if (state == model::SignInState::success) {
      // Finished before /home opens. Size saves depend on the manager's logged-in state, see
      // scheduleSizeSave().
      auto homeLayout = shell::WindowStateManager::instance().setLoginState(true, QString::number(user->userId));
      co_await std::move(homeLayout);
      CORE_GUARD_OR_RETURN(self);
      shell::StartupServices::instance().pageShareSession->activateCurrentUser(std::to_string(user->userId));
      openRoute("/home");
      co_return;
    }
    KQLog::warn("启动自动登录失败，转到登录页 state:" + std::string(model::toString(state)));
    openRoute("/login");
  } catch (const std::exception& error) {
    // The exception may arrive after an await during which the object was destroyed, so the guard
    // is checked here as well.
    if (!self) co_return;
    KQLog::error("启动鉴权流程失败: " + errorText(error));
    openRoute("/login");
  }
}

// Best effort with a time limit: a failed or slow sign-out is logged and the caller still opens
// the login page.
QCoro::Task<void> AppMainLogic::revokeCachedLoginBeforeLogin() {
  auto* users = core::tryFind<model::IUserProvider>();
  if (!users) co_return;
  auto signOut = shell::awaitWithin(users->signOut(), kRevokeLimit);
  const shell::Within<int64_t> outcome = co_await std::move(signOut);
  // A time-out is not treated as a failure here; it falls through and is logged with the
  // substitute status when no value came back.
  if (!outcome.ok() && outcome.error != "time-out") {
    KQLog::warn("启动前注销缓存授权失败: " + outcome.error);
    co_return;
  }
  const int64_t status = outcome.value.value_or(kRevokeTimedOutStatus);
  KQLog::file("启动前注销缓存授权 statusCode:" + std::to_string(status), "API");
}

void AppMainLogic::onWindowResize() { scheduleSizeSave(kResizeSaveDelay); }
void AppMainLogic::onWindowResized() { scheduleSizeSave(std::chrono::milliseconds(0)); }

// Each call replaces the pending save, so a burst of resize events ends in one save after the last
// of them. A zero delay still goes through the timer. Nothing is scheduled before login, so the
// login window's size is not stored this way.
void AppMainLogic::scheduleSizeSave(std::chrono::milliseconds delay) {
  if (!shell::WindowStateManager::instance().isLoggedIn()) return;
  resize_save_timer_.cancel();
  resize_save_timer_ = core::Clock::instance().singleShot(
      delay, this, [] { shell::WindowStateManager::instance().saveSizeForCurrentUser(); });
}

QCoro::Task<void> AppMainLogic::saveWindowState() {
  auto& manager = shell::WindowStateManager::instance();
  // The position is stored under separate keys for the home and login windows, so neither
  // overwrites the other.
  manager.savePositionForKey(QString::fromLatin1(manager.isLoggedIn() ? shell::WindowStateManager::kHomePlace
                                                                      : shell::WindowStateManager::kLoginPlace),
                             true);
  manager.saveSizeForCurrentUser(true);
  co_return;
}

QCoro::Task<void> AppMainLogic::onWindowClose() {
  // Further close requests are ignored while the tray is still resolving the first one. The flag
  // is released on every way out, so a window hidden to the tray can be closed again later.
  if (closing_window_) co_return;
  closing_window_ = true;
  auto self = core::guard(this);
  FlagReset reset{self, &closing_window_};
  try {
    auto& tray = *MainWindowServices::instance().tray;
    const MainWindowCloseResult result = co_await tray.resolveMainWindowCloseResult();
    CORE_GUARD_OR_RETURN(self);
    // A result other than these two leaves the window as it is.
    if (result == MainWindowCloseResult::minimizeToTray) {
      co_await saveWindowState();
      co_await tray.hideMainWindowToTray();
    } else if (result == MainWindowCloseResult::exit) {
      co_await exitApplication();
    }
  } catch (const std::exception& error) {
    KQLog::error("handle main window close failed: " + errorText(error));
  }
}

QCoro::Task<void> AppMainLogic::exitApplication() {
  // The flag is never cleared, since this path ends the process. It makes a tray exit and a window
  // close share one shutdown.
  if (exiting_application_) co_return;
  exiting_application_ = true;
  try {
    co_await saveWindowState();
    if (auto* preview = core::tryFind<ILivePreviewControl>()) {
      // Has its own handler so that a preview failure does not skip the shutdown steps below.
      try {
        preview->closeSubWindowForApplicationExit();
      } catch (const std::exception& error) {
        KQLog::error("close preview sub window failed: " + errorText(error));
      }
    }
    auto& services = shell::StartupServices::instance();
    auto stopShares = services.pageShareSession->stopAllForLifecycle("退出程序前", shell::PageShareStopReason::applicationExit);
    co_await std::move(stopShares);
    co_await services.liveExtension->closeAllExtensionWindows();
    co_await MainWindowServices::instance().tray->dispose();
    if (window_) window_->destroy();
  } catch (const std::exception& error) {
    KQLog::error("close main window failed: " + errorText(error));
  }
  // Placed after the catch so that the cleanup and the process end still happen when a step above
  // threw.
  shell::PortLockManager::cleanup();
  shell::endProcess(0);
}

void AppMainLogic::userSignInExpired() {
  KQLog::file(std::string("登录异常通知 ") + (check_dialog_open_flag_ ? "true" : "false"), "UI");
  if (check_dialog_open_flag_) return;
  // Stays set until the dialog has closed or the login page turns out to be showing, so repeated
  // notices in between are only logged.
  check_dialog_open_flag_ = true;
  if (auto* users = core::tryFind<model::IUserProvider>()) users->listenUserSignInExpired(nullptr);
  if (!dialogIsOpen()) {
    continueSignInExpired();
    return;
  }
  // Waits until any other dialog has closed, so the expiry dialog is not stacked on top of it.
  dialog_poll_timer_ = core::Clock::instance().repeating(kDialogPoll, this, [this] {
    if (dialogIsOpen()) return;
    // The timer repeats, so it must stop before continuing; otherwise each later tick could launch
    // another dialog.
    dialog_poll_timer_.cancel();
    continueSignInExpired();
  });
}

void AppMainLogic::continueSignInExpired() {
  const core::Navigator* root = core::Navigator::root();
  // The user is already at the login page, so there is nothing to announce; clearing the flag lets
  // a later notice through.
  if (root && root->currentRoute() == QLatin1String("/login")) {
    check_dialog_open_flag_ = false;
    return;
  }
  core::launch(showExpiredDialog(), "sign-in expired dialog");
}

QCoro::Task<void> AppMainLogic::showExpiredDialog() {
  auto self = core::guard(this);
  auto* dialog = new SignInExpiredDialogPage(SignInExpiredTexts{});
  co_await core::execDialog(dialog, core::Navigator::root());
  CORE_GUARD_OR_RETURN(self);
  // The last use of a member. The remaining steps work on services and free functions, so they
  // need no further guard checks.
  check_dialog_open_flag_ = false;
  auto& services = shell::StartupServices::instance();
  auto stopShares = services.pageShareSession->stopAllForLifecycle("登录失效退出前", shell::PageShareStopReason::logout);
  co_await std::move(stopShares);
  co_await services.liveExtension->closeAllExtensionWindows();
  if (auto* users = core::tryFind<model::IUserProvider>()) {
    auto signOut = users->signOut();
    // Launched without waiting, so a stalled sign-out cannot hold up the restart; the delay below
    // gives it some time to finish.
    core::launch(std::move(signOut), "sign-out after an expired sign-in");
  }
  co_await core::sleepFor(kRestartDelay);
  co_await shell::restartApp();
}

// Takes the notice by value because the coroutine outlasts the listener call that only holds a
// reference.
QCoro::Task<void> AppMainLogic::onPageShareApproval(shell::PageShareApprovalNotice notice) {
  auto self = core::guard(this);
  const std::string names = "session=" + notice.sessionId + " receiver=" + notice.receiverId;
  try {
    co_await MainWindowServices::instance().tray->showMainWindow();
    CORE_GUARD_OR_RETURN(self);
    if (FullscreenController* fullscreen = FullscreenController::registered(); fullscreen && fullscreen->isFullscreen.value()) {
      co_await fullscreen->exitFullscreen();
      CORE_GUARD_OR_RETURN(self);
    }
    // Yields one turn of the event loop after the window changes, before the navigator and its
    // window are looked up.
    co_await core::sleepFor(std::chrono::milliseconds(0));
    CORE_GUARD_OR_RETURN(self);
    const core::Navigator* root = core::Navigator::root();
    if (!root || !root->window()) {
      KQLog::warn("分页分享审批无法打开管理窗口 " + names + ": context unavailable");
      co_return;
    }
    KQLog::info("分页分享收到待审批请求，已唤起主窗口 " + names);
    shell::StartupServices::instance().pageShareSession->showManagementDialog(notice, &AppMainLogic::locatePageShareSession);
  } catch (const std::exception& error) {
    KQLog::warn("分页分享审批唤起失败 session=" + notice.sessionId + ": " + errorText(error));
  }
}

// Uses no member state, so it can serve as the management dialog's callback. It switches to the
// live tab and yields a turn before looking up the preview control; without that control the
// answer is false.
QCoro::Task<bool> AppMainLogic::locatePageShareSession(std::string sessionId) {
  if (auto* home = core::tryFind<BottomBarLogic>(AppHomeState::kTypeName)) {
    co_await home->updateCurrPage(kLiveTab);
    co_await core::sleepFor(std::chrono::milliseconds(0));
  }
  auto* preview = core::tryFind<ILivePreviewControl>();
  if (!preview) co_return false;
  auto locate = preview->locatePageShareSession(std::move(sessionId));
  const bool shown = co_await std::move(locate);
  co_return shown;
}

void AppMainBinding(shell::StartupWindow* window) {
  // The factory captures the raw window pointer, so the window must still exist when the logic is
  // first created.
  core::Locator::global().lazyPut<AppMainLogic>([window] { return std::make_shared<AppMainLogic>(window); });
}

}  // namespace pages
