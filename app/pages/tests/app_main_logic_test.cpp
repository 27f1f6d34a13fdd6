/*
 * Drives the main window through its life on a fake clock: the choice between login and home page
 * at start-up, saving the window size, closing, leaving the program and an expired sign-in. Each
 * case builds a MainWindowFixture, whose fake users, services, exits and restarts record what the
 * logic asked for, and then sets the stored flags and fakes before start() where it needs them.
 * Time moves only by clock.advance(), and settle() lets pending work run, so delays can be checked
 * right up to their limit. Preferences, the locator and the window services are global, which is
 * why cases reach the logic through lookups.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include "core/service_locator.h"
#include "model/records/user_model.h"
#include "model/view_model/main_window_size.h"
#include "pages/main/app_main_logic.h"
#include "pages/main/app_main_page.h"
#include "pages/main/sign_in_expired_dialog.h"
#include "pages_test_support.h"
#include "reserved_port.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/port_lock_manager.h"
#include "shell/startup/restart_app.h"
#include "stores/preferences.h"
#include "widget_grab.h"

using namespace std::chrono_literals;

namespace pages {
namespace main_logic_test {

using testing::MainWindowFixture;

// Looks the logic up on each call, because each case has its own. The cases call it after start().
AppMainLogic& mainLogic() { return core::Locator::global().find<AppMainLogic>(); }

// An empty optional stands for a flag that isn't stored, which the start-up table treats as a case
// of its own. The assertions leave this helper only, not the calling test.
void storeFlags(const std::string& account, std::optional<bool> autoLogin, std::optional<bool> manualLogout) {
  auto& preferences = stores::Preferences::instance();
  ASSERT_TRUE(preferences.set(stores::keys::autoLoginWanted, account, autoLogin));
  ASSERT_TRUE(preferences.set(stores::keys::manualLogout, account, manualLogout));
}

// Looks for a part of a line, so whatever else the log puts around the message doesn't matter.
bool anyLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// With no user there is nothing to sign in or out, so the login page comes up without waiting on
// the clock.
TEST(AppMainLogic, NoStoredUserOpensTheLoginPage) {
  MainWindowFixture f;
  f.start();
  EXPECT_EQ(f.currentRoute(), "/login");
  EXPECT_TRUE(f.users->called("listenExpired"));
  // Not even an attempt is made: the route alone wouldn't tell a skipped sign-in from a failed
  // one.
  EXPECT_FALSE(f.users->called("autoSignIn:0"));
  EXPECT_TRUE(stores::Preferences::instance().keysWithPrefix("tolmek_PC-RUVO").empty());
  EXPECT_EQ(f.window->size(), QSize(900, 560)) << "the first window: 900 x 560, fixed";
  // A maximum equal to the current size keeps the window from growing.
  EXPECT_EQ(f.window->maximumSize(), QSize(900, 560));
  const model::LogicalSize canvas = model::MainWindowSize::current();
  EXPECT_EQ(QSize(int(canvas.width), int(canvas.height)), f.window->size()) << "the AI area's canvas source";
}

// Each row gives the two stored flags and the sign-in result, and expects a page and whether the
// cached sign-in is revoked first. The first and last rows show that a manual-logout flag which is
// missing or false both let the automatic sign-in run.
TEST(AppMainLogic, StartUpDecisionTable) {
  struct Case {
    const char* name;
    std::optional<bool> autoLogin;
    std::optional<bool> manualLogout;
    model::SignInState result;
    const char* route;
    bool signedOut;
  };
  const std::vector<Case> cases{
      {"auto sign-in succeeds", true, std::nullopt, model::SignInState::success, "/home", false},
      {"auto sign-in off", false, std::nullopt, model::SignInState::success, "/login", true},
      {"flag missing counts as off", std::nullopt, std::nullopt, model::SignInState::success, "/login", true},
      {"signed out by hand", true, true, model::SignInState::success, "/login", true},
      {"auto sign-in fails", true, false, model::SignInState::networkError, "/login", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindowFixture f;
    f.users->user = testing::userNamed(42, "ann@example.invalid");
    f.users->autoSignInResult = c.result;
    // It applies to all rows, but matters only where the start-up revokes the sign-in before
    // showing the login page.
    f.users->signOutHangs = true;  // a hanging sign-out is abandoned after 3 s
    storeFlags("ann@example.invalid", c.autoLogin, c.manualLogout);
    f.start();
    if (c.signedOut) {
      EXPECT_NE(f.currentRoute(), c.route) << "waits for the sign-out";
      // The sign-out never answers, so only this limit lets the start-up go on. The log then
      // carries status -5 for the abandoned call.
      f.clock.advance(AppMainLogic::kRevokeLimit);
      f.settle();
      EXPECT_TRUE(anyLine(f.logLines(), "启动前注销缓存授权 statusCode:-5"));
    }
    EXPECT_EQ(f.currentRoute(), c.route);
    // A failed automatic sign-in leads to the login page too, but without a sign-out: the stored
    // sign-in isn't revoked because of a network error.
    EXPECT_EQ(f.users->called("signOut"), c.signedOut);
    if (c.result == model::SignInState::success && !c.signedOut) {
      EXPECT_TRUE(shell::WindowStateManager::instance().isLoggedIn());
      EXPECT_EQ(f.window->size(), QSize(1460, 820)) << "the user's home size (default)";
      EXPECT_TRUE(f.services.journal->called("shareSession.activate:42"));
    }
    if (c.result == model::SignInState::networkError) {
      EXPECT_TRUE(anyLine(f.logLines(), "启动自动登录失败，转到登录页 state:SignInState.networkError"));
    }
    f.clock.advance(1min);  // the abandoned sign-out ends before the case does
  }
}

// Runs a task on the fake clock until it completes.
void runOnClock(MainWindowFixture& f, QCoro::Task<void>&& task) {
  // Gives the task at most 50 steps of 10 ms, which is 500 ms of fake time. A task that waits
  // longer fails here, so it needs its own clock steps.
  bool done = false;
  std::move(task).then([&] { done = true; });
  for (int i = 0; i < 50 && !done; ++i) {
    f.clock.advance(10ms);
    QApplication::processEvents();
  }
  ASSERT_TRUE(done);
}

// A drag produces many resize events, and saving has to wait until it ends. Sizes are stored per
// user, so before sign-in there is no key to save under.
TEST(AppMainLogic, ResizingSavesOnceWhenItEndsAndNeverBeforeSignIn) {
  MainWindowFixture f;
  f.start();
  AppMainLogic& logic = mainLogic();
  core::KvStore& box = *shell::AppStores::settingsBox();
  // A full resize with its end, followed by a second of waiting, must leave no stored size.
  logic.onWindowResize();
  logic.onWindowResized();
  f.clock.advance(1000ms);
  EXPECT_TRUE(box.keys("home_window_").empty()) << "nothing before sign-in";

  runOnClock(f, shell::WindowStateManager::instance().setLoginState(true, QStringLiteral("7")));
  // Saves are ignored for a while after signing in; without passing that time the sizes below
  // would be dropped.
  f.clock.advance(shell::WindowStateManager::kIgnoreSaves);
  // Twenty steps of 100 ms, 2 s in all, with the width growing from 1500 to 1519. The key must
  // stay empty throughout, so a pause of 100 ms between two events doesn't count as the end.
  for (int i = 0; i < 20; ++i) {
    f.window->resize(1500 + i, 850);
    QApplication::processEvents();
    logic.onWindowResize();
    f.clock.advance(100ms);
    EXPECT_FALSE(box.getDouble("home_window_width_7")) << "still resizing at step " << i;
  }
  logic.onWindowResized();
  // No fake time passes, yet what is due now can run. The stored width is that of the last step,
  // 1500 + 19.
  f.clock.advance(0ms);
  EXPECT_EQ(box.getDouble("home_window_width_7"), 1519.0);
  f.window->resize(1600, 900);  // no further resize event reaches the logic
  logic.onWindowResized();
  // Twice the delay leaves room for a save that is put off after the earlier one.
  f.clock.advance(AppMainLogic::kResizeSaveDelay * 2);
  EXPECT_EQ(box.getDouble("home_window_width_7"), 1600.0) << "a later end of resizing saves again";
}

// A tray whose close dialog stays open until answered.
class DialogTray final : public ITrayWindowService {
 public:
  // Counted before the dialog's wait, so it tells how many dialogs were opened even while one is
  // still unanswered.
  int asked = 0;
  int hidden = 0;
  // Makes the clean-up throw, to show that leaving the program doesn't depend on the tray.
  bool failDispose = false;
  // Read after the wait, so a test can still change it while the dialog is open.
  MainWindowCloseResult answer = MainWindowCloseResult::cancel;
  QCoro::Task<void> initialize(std::function<void()>) override { co_return; }
  QCoro::Task<MainWindowCloseResult> resolveMainWindowCloseResult() override {
    ++asked;
    // Keeps the dialog open for 500 ms of fake time, the gap in which a second close request can
    // arrive.
    co_await core::sleepFor(std::chrono::milliseconds(500));
    co_return answer;
  }
  QCoro::Task<void> hideMainWindowToTray() override {
    ++hidden;
    co_return;
  }
  QCoro::Task<void> showMainWindow() override { co_return; }
  QCoro::Task<void> dispose() override {
    if (failDispose) throw std::runtime_error("tray icon gone");
    co_return;
  }
};

TEST(AppMainLogic, TwoQuickCloseRequestsDecideOnce) {
  MainWindowFixture f;
  auto tray = std::make_shared<DialogTray>();
  MainWindowServices::instance().tray = tray;
  f.start();
  f.window->close();
  // Arrives while the first dialog is still open and must not open another one.
  f.window->close();
  f.settle();
  EXPECT_EQ(tray->asked, 1);
  f.clock.advance(500ms);
  EXPECT_TRUE(f.exits.codes.empty()) << "cancel leaves the window open";
  f.window->close();
  f.settle();
  EXPECT_EQ(tray->asked, 2) << "a later close asks again";
  // Set while the second dialog is open; it counts because the answer is read after the wait.
  tray->answer = MainWindowCloseResult::minimizeToTray;
  f.clock.advance(500ms);
  EXPECT_EQ(tray->hidden, 1);
}

// The clean-up steps come before the exit, and one that throws must be logged and passed over.
// Otherwise the program would stay alive and keep its port.
TEST(AppMainLogic, ExitReleasesThePortAndEndsWithZeroEvenWhenTheTrayFails) {
  MainWindowFixture f;
  auto tray = std::make_shared<DialogTray>();
  tray->failDispose = true;
  tray->answer = MainWindowCloseResult::exit;
  MainWindowServices::instance().tray = tray;
  // Reserves a port for the test, so the lock doesn't meet one that is in use on the machine.
  const testsupport::ReservedPort held;
  const uint16_t port = held.port();
  ASSERT_TRUE(shell::PortLockManager::ensureSingleInstance(port));
  f.start();
  f.window->close();
  f.settle();
  f.clock.advance(500ms);
  // Exactly one exit with code 0, although the tray's clean-up threw.
  EXPECT_EQ(f.exits.codes, std::vector<int>{0});
  EXPECT_FALSE(shell::PortLockManager::isHeld());
  EXPECT_TRUE(f.services.journal->called("shareSession.stopAll:退出程序前:applicationExit"));
  EXPECT_TRUE(anyLine(f.logLines(), "close main window failed: tray icon gone"));
  // Asks for the exit a second time, directly. The task must complete but add no further exit
  // code.
  runOnClock(f, mainLogic().exitApplication());
  EXPECT_EQ(f.exits.codes.size(), 1u) << "the exit sequence runs once";
}

// Finds a dialog the user can see; hidden ones don't count. Gives null when there is none.
SignInExpiredDialogPage* openExpiredDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<SignInExpiredDialogPage*>(widget); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// Follows the episode to its end: a dialog, its confirmation, stopping the shares and the live
// windows, signing out, the restart and finally the exit.
TEST(AppMainLogic, SignInExpiredShowsOneDialogThenSignsOutAndRestarts) {
  MainWindowFixture f;
  f.users->user = testing::userNamed(42, "ann@example.invalid");
  storeFlags("ann@example.invalid", true, std::nullopt);
  f.start();
  ASSERT_EQ(f.currentRoute(), "/home");
  ASSERT_TRUE(f.users->expiredAction);
  // Works on a copy, because the logic stops listening on the first report and the second one
  // still has to be delivered.
  auto report = f.users->expiredAction;
  report();
  report();  // the second report of this episode is ignored
  f.settle();
  SignInExpiredDialogPage* dialog = openExpiredDialog();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(f.users->called("listenExpired:none"));
  // Counts hidden dialogs as well, so a second one that was created but not shown would be
  // noticed.
  int dialogs = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) dialogs += qobject_cast<SignInExpiredDialogPage*>(widget) ? 1 : 0;
  EXPECT_EQ(dialogs, 1);
  testsupport::grabWidgetPng(dialog, QStringLiteral("sign_in_expired_dialog"));

  // Confirms the dialog through its logic, as its button would.
  core::Locator::global().find<SignInExpiredDialogLogic>().done();
  f.settle();
  EXPECT_TRUE(f.services.journal->called("shareSession.stopAll:登录失效退出前:other"));
  EXPECT_TRUE(f.services.journal->called("liveExtension.closeAll"));
  EXPECT_TRUE(f.users->called("signOut"));
  // One millisecond short of the delay nothing may have been restarted; the next millisecond
  // starts it.
  f.clock.advance(AppMainLogic::kRestartDelay - 1ms);
  EXPECT_EQ(f.restarts, 0);
  f.clock.advance(1ms);
  f.settle();
  EXPECT_EQ(f.restarts, 1) << "the restart launcher runs 2 s after the dialog";
  // The old process ends later than the launcher starts, so the exit code appears after this
  // further delay.
  f.clock.advance(shell::RestartApp::kExitDelay);
  EXPECT_EQ(f.exits.codes, std::vector<int>{0});
}

// Two cases in which the dialog must not appear at once: on the login page the report is dropped,
// and with another dialog open it is put off.
TEST(AppMainLogic, SignInExpiredWaitsForAnOpenDialogAndIgnoresTheLoginPage) {
  MainWindowFixture f;
  f.start();
  ASSERT_EQ(f.currentRoute(), "/login");
  mainLogic().userSignInExpired();
  f.settle();
  EXPECT_FALSE(openExpiredDialog()) << "the login page is already showing";

  f.root->pushNamed(QStringLiteral("/home"));
  f.settle();
  // Stands in for any open dialog: the logic looks at the kind of route, so no widget is needed.
  const core::RouteId other = f.root->pushOverlayRoute(QStringLiteral("dialog"), core::RouteKind::Dialog);
  mainLogic().userSignInExpired();
  // Three polls go by, which shows that the wait is repeated and not given up after the first
  // look.
  f.clock.advance(AppMainLogic::kDialogPoll * 3);
  f.settle();
  EXPECT_FALSE(openExpiredDialog()) << "waits while another dialog is open";
  f.root->completeRoute(other);
  // The next poll after the other dialog has closed is enough to show this one.
  f.clock.advance(AppMainLogic::kDialogPoll);
  f.settle();
  EXPECT_TRUE(openExpiredDialog());
}

}  // namespace main_logic_test
}  // namespace pages

namespace pages {
namespace main_logic_test {

TEST(AppMainPage, ShowsTheLoadingWaveWhileTheDecisionRuns) {
  MainWindowFixture f;
  f.root->pushNamed(QStringLiteral("/main"));
  // Lets the page be built but not the decision be made; settle() here would already lead on to
  // the login page.
  QApplication::processEvents();
  auto* wave = f.root->currentPage()->findChild<LoadingWave*>();
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->height(), LoadingWave::kHeight);
  // A fixed phase makes the picture independent of how far the animation has got.
  wave->setPhase(0.3);
  testsupport::grabWidgetPng(f.window.get(), QStringLiteral("main_page_loading"));
  EXPECT_EQ(f.currentRoute(), "/main") << "the decision waits for the next turn";
  f.settle();
  EXPECT_EQ(f.currentRoute(), "/login");
}

}  // namespace main_logic_test
}  // namespace pages
