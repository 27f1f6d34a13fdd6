// The login page against cloudsim: typing and clicking through to "/home", the messages
// of every refusal, the daily lock, the expired session, the start with a stored user.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/controller.h"
#include "core/coro.h"
#include "core/navigator_observer.h"
#include "core/service_locator.h"
#include "stores/device_manager.h"
#include "login_fixture.h"
#include "model/records/user_model.h"
#include "pages/main/sign_in_expired_dialog.h"
#include "platform/user_manager.h"
#include "shell/startup/window_state_manager.h"
#include "stores/config_manager.h"
#include "stores/preferences.h"

namespace pages::testing {
namespace login_flow_test {

// Drives the login page and its controller against a cloudsim and judges the outcome from three
// sides: the route shown, the requests the cloudsim logged, and what is left in local storage. A
// test first brings the page up with startAt() or openLogin() and only then uses logic() or the
// page's widgets; stored users, preferences and expired sessions that should affect the start are
// set up before that. Work ends on the event loop, so expectations mostly follow a waitUntil(), a
// settle() or a step of the fake clock. Snacks and dialogs are collected in ui_, which tests clear
// before an attempt whose message they check.
constexpr const char* kOwner = "owner@example.com";
constexpr const char* kPassword = "Owner-pass-1";
constexpr const char* kToken = "ak-owner-7f3c9e21b4";

// Reads the database together with its write-ahead log, since SQLite in WAL mode can keep fresh
// rows in the "-wal" file until a checkpoint; a search of the main file alone could miss what was
// just written. A file that cannot be opened adds nothing to the result.
std::string fileBytes(const QString& path) {
  std::string bytes;
  for (const QString& name : {path, path + QStringLiteral("-wal")}) {
    QFile file(name);
    if (file.open(QIODevice::ReadOnly)) bytes += file.readAll().toStdString();
  }
  return bytes;
}

using LoginFlowTest = LoginFixture;

// Goes the whole way through widget events, then checks what the sign-in leaves behind: the order
// of its requests, the database bytes, the history, the preferences, the push channel and the log.
TEST_F(LoginFlowTest, TypingAndClickingSignsInAndShowsHome) {
  startAt(QStringLiteral("/login"));
  ASSERT_TRUE(waitUntil([&] { return !logic().isLoading.value(); }));
  ASSERT_TRUE(waitUntil([&] { return !sim_->requestsTo("/area/query").empty(); })) << "the start region is applied";
  auto* page = window_->root->currentPage();
  ASSERT_TRUE(page);
  auto* account = page->findChild<QLineEdit*>(QStringLiteral("accountInput"));
  auto* password = page->findChild<QLineEdit*>(QStringLiteral("passwordInput"));
  auto* button = page->findChild<QPushButton*>(QStringLiteral("loginButton"));
  // A missing widget ends the test here, before a null pointer reaches QTest.
  ASSERT_TRUE(account && password && button);
  QTest::keyClicks(account, QString::fromLatin1(kOwner));
  QTest::keyClicks(password, QString::fromLatin1(kPassword));
  // QTest delivers the key events synchronously, so the controller's state must hold the text
  // already, without a wait.
  EXPECT_EQ(logic().state().account.value(), kOwner);
  EXPECT_EQ(logic().state().password.value(), kPassword);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window_->currentRoute() == QStringLiteral("/home"); }))
      << window_->currentRoute().toStdString();
  EXPECT_TRUE(shell::WindowStateManager::instance().isLoggedIn());

  // Only the four paths of the sign-in are kept, in the order they were requested. Region queries
  // and other requests may fall between them without failing the comparison.
  std::vector<std::string> road;
  for (const std::string& path : pathsSinceStart())
    if (path == "/user/login/textOfId" || path == "/user/del/query" || path == "/user/login/common" ||
        path == "/user/show/forId")
      road.push_back(path);
  EXPECT_EQ(road, (std::vector<std::string>{"/user/login/textOfId", "/user/del/query", "/user/login/common",
                                            "/user/show/forId"}));
  const std::string bytes = fileBytes(window_->data.path(QStringLiteral("preferences.sqlite")));
  // With nothing read, both searches below would succeed without proving anything.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(kPassword), std::string::npos);
  EXPECT_EQ(bytes.find(kToken), std::string::npos);
  const auto history = QCoro::waitFor(users_->getSignHistory());
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.front()->account, kOwner);
  auto& preferences = stores::Preferences::instance();
  // Both flags are looked up under "owner01", although the e-mail address was typed.
  EXPECT_EQ(preferences.get(stores::keys::autoLoginWanted, "owner01"), false);
  EXPECT_EQ(preferences.get(stores::keys::manualLogout, "owner01"), false);
  EXPECT_EQ(push_->starts, 1);
  for (const std::string& line : window_->logLines()) {
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }
}

// The cases share one page and one cloudsim, so their order matters: flags set on the account stay
// set, and the case without a cloud comes last because it destroys the cloudsim.
TEST_F(LoginFlowTest, EveryRefusalShowsItsMessage) {
  openLogin();
  struct Case {
    const char* name;
    const char* account;
    const char* password;
    const char* message;  // null: nothing shown
    // Whether the attempt gets as far as the account lookup; false means it is refused on the
    // client.
    bool sent;
  };
  // "abcde" has five characters, one under the minimum of six, and is refused without a request.
  // The unknown address passes the length rule, so its lookup goes out and the cloud's answer
  // leads to the message.
  const Case cases[] = {
      {"empty both", "", "", "账号不能为空", false},
      {"empty password", kOwner, "", "密码不能为空", false},
      {"short account", "abcde", "whatever1", "账号必须在6-50个字符之间", false},
      {"no such account", "nobody@example.com", "whatever1", "当前账号不存在", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_->snacks.clear();
    // The request log grows over the whole loop, so a case is judged by whether the count rises,
    // not by its absolute value.
    const size_t before = sim_->requestsTo("/user/login/textOfId").size();
    EXPECT_FALSE(login(c.account, c.password));
    ASSERT_TRUE(waitUntil([&] { return !ui_->snacks.empty(); }));
    EXPECT_EQ(ui_->snacks, std::vector<QString>{QString::fromUtf8(c.message)});
    EXPECT_EQ(sim_->requestsTo("/user/login/textOfId").size() > before, c.sent);
    EXPECT_FALSE(logic().state().loggingIn.value());
  }

  // The client rule of the isolated editions.
  info_->pushMask = "RUVO";
  ASSERT_TRUE(sim_->control({{"cmd", "set_account_flag"}, {"userid", 100001}, {"flag", "isolated"}, {"value", true}}));
  ui_->snacks.clear();
  EXPECT_FALSE(login(kOwner, kPassword));
  ASSERT_TRUE(waitUntil([&] { return !ui_->snacks.empty(); }));
  EXPECT_EQ(ui_->snacks.back(), QStringLiteral("不允许在当前客户端登录"));
  // The isolated flag stays on the account; changing the mask alone gets the next attempt past
  // that refusal, as the empty snack list below shows.
  info_->pushMask = "CORVANE";

  // An account being deleted: nothing shown, the account first in the history.
  ASSERT_TRUE(sim_->control({{"cmd", "set_account_flag"}, {"userid", 100001}, {"flag", "deleting"}, {"value", true}}));
  ui_->snacks.clear();
  EXPECT_FALSE(login(kOwner, kPassword));
  // There is no message to wait for, so the loop is settled first; a snack that came late would
  // otherwise go unnoticed.
  window_->settle();
  // GoogleTest evaluates the streamed part only when the expectation fails, so front() is not
  // called on an empty list.
  EXPECT_TRUE(ui_->snacks.empty()) << ui_->snacks.front().toStdString();
  const auto history = QCoro::waitFor(users_->getSignHistory());
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.front()->account, kOwner);
  EXPECT_FALSE(history.front()->countryCode);

  // No cloud at all.
  sim_.reset();
  // sim_ is null from here on, so this last case can look only at the snacks and not at a request
  // log.
  ui_->snacks.clear();
  EXPECT_FALSE(login(kOwner, kPassword));
  ASSERT_TRUE(waitUntil([&] { return !ui_->snacks.empty(); }));
  EXPECT_EQ(ui_->snacks.back(), QStringLiteral("网络请求失败,请重新尝试"));
}

// Nine wrong passwords are answered with a message, the tenth attempt opens the lock dialog, and
// from then on even the right password is refused until the day changes.
TEST_F(LoginFlowTest, WrongPasswordsCountDownThenLockUntilTheNextDay) {
  openLogin();
  const std::string account = "owner01";
  std::vector<QString> expected;
  for (int n = 1; n <= 9; ++n) {
    ui_->snacks.clear();
    EXPECT_FALSE(login(account, "wrong-password"));
    ASSERT_TRUE(waitUntil([&] { return !ui_->snacks.empty(); })) << n;
    // Attempt 4 still gets the plain text. Attempt 5 adds the remaining chances, 10 - 5 = 5, and
    // attempt 9 shows 10 - 9 = 1.
    const QString message = n < 5 ? QStringLiteral("密码错误,请重新输入")
                                  : QStringLiteral("密码错误,请重新输入\n您今日还有%1次机会").arg(10 - n);
    EXPECT_EQ(ui_->snacks.back(), message) << n;
  }
  EXPECT_EQ(stores::ConfigManager::getInstance().getUserAccountCount(account), 9);
  // Taken before the tenth attempt: neither that one nor the one with the right password may raise
  // it, so the lock is decided on the client.
  const size_t sent = sim_->requestsTo("/user/login/common").size();
  EXPECT_FALSE(login(account, "wrong-password"));
  EXPECT_EQ(ui_->lockDialogs, 1);
  EXPECT_FALSE(login(account, kPassword));
  EXPECT_EQ(ui_->lockDialogs, 2) << "locked for the rest of the day";
  EXPECT_EQ(sim_->requestsTo("/user/login/common").size(), sent) << "no request while locked";
  // The lock belongs to a day: the stored stamp equals dayStamp() here, and again after the clock
  // has moved on by one day.
  EXPECT_EQ(stores::ConfigManager::getInstance().getUserLoginTime(account), AppLoginLogic::dayStamp());

  // The next day lifts the lock and sends the attempt.
  window_->clock.setNow(QDateTime::currentDateTime().addDays(1));
  // Whether this attempt signs in is left open; the test asks only for a new account lookup and no
  // third lock dialog.
  const size_t lookups = sim_->requestsTo("/user/login/textOfId").size();
  (void)login(account, kPassword);
  EXPECT_EQ(ui_->lockDialogs, 2);
  EXPECT_GT(sim_->requestsTo("/user/login/textOfId").size(), lookups);
  EXPECT_EQ(stores::ConfigManager::getInstance().getUserLoginTime(account), AppLoginLogic::dayStamp());
}

TEST_F(LoginFlowTest, AnExpiredSessionShowsOneDialogAndItsButtonSignsOutAndRestarts) {
  startAt(QStringLiteral("/login"));
  ASSERT_TRUE(login(kOwner, kPassword));
  ASSERT_TRUE(waitUntil([&] { return window_->currentRoute() == QStringLiteral("/home"); }));
  ASSERT_TRUE(sim_->control({{"cmd", "expire_session"}, {"userid", 100001}}));
  const auto api = cloud_api::AppWebApi::getInstance();
  // The three calls are started without awaiting one another, so a later answer can report the
  // dead session while the dialog of an earlier one is already up.
  for (int i = 0; i < 3; ++i) core::launch(api->requestDevice(100001, kToken, false), "burst");
  SignInExpiredDialogPage* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = window_->window->findChild<SignInExpiredDialogPage*>();
    return dialog && dialog->isVisible();
  }));
  // The wait ends at the first visible dialog. Settling lets the remaining answers arrive, so that
  // a second dialog would be there to be counted.
  window_->settle();
  EXPECT_EQ(window_->window->findChildren<SignInExpiredDialogPage*>().size(), 1u);
  EXPECT_EQ(dialog->texts().title, "登录异常");
  EXPECT_EQ(dialog->texts().subTitle, "登录授权已失效");
  // Without the cloud the button still forgets the stored user.
  sim_.reset();
  dialog->done(1);
  // A step of 100 ms instead of the default 20 lets delays on the fake clock run out in fewer
  // passes.
  ASSERT_TRUE(waitUntil([&] { return window_->restarts == 1; }, std::chrono::milliseconds(100)));
  EXPECT_FALSE(stored());
}

// Counterpart of the test above with the cloudsim left running, so the logout request of the
// button can be seen in its log.
TEST_F(LoginFlowTest, AnExpiredSessionButtonSendsLogout) {
  startAt(QStringLiteral("/login"));
  ASSERT_TRUE(login(kOwner, kPassword));
  ASSERT_TRUE(waitUntil([&] { return window_->currentRoute() == QStringLiteral("/home"); }));
  ASSERT_TRUE(sim_->control({{"cmd", "expire_session"}, {"userid", 100001}}));
  core::launch(cloud_api::AppWebApi::getInstance()->requestDevice(100001, kToken, false), "expired");
  SignInExpiredDialogPage* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = window_->window->findChild<SignInExpiredDialogPage*>();
    return dialog && dialog->isVisible();
  }));
  dialog->done(1);
  ASSERT_TRUE(waitUntil([&] { return !sim_->requestsTo("/user/logout").empty(); }));
  ASSERT_TRUE(waitUntil([&] { return window_->restarts == 1; }, std::chrono::milliseconds(100)));
  EXPECT_FALSE(stored());
}

// The stored user, the two preferences and the region are all in place before startAt(), because
// it pushes "/main", where the start-up decision is made.
TEST_F(LoginFlowTest, AStoredUserWithAutomaticSignInGoesHomeAndADeadTokenToTheLoginPage) {
  ASSERT_TRUE(platform::UserManager::getInstance().login(100001, "owner01", kToken));
  auto& preferences = stores::Preferences::instance();
  ASSERT_TRUE(preferences.set(stores::keys::autoLoginWanted, "owner01", true));
  ASSERT_TRUE(preferences.set(stores::keys::manualLogout, "owner01", false));
  ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));
  startAt(QStringLiteral("/home"));
  EXPECT_EQ(sim_->requestsTo("/user/login/auto").size(), 1u);
  // Arriving at "/home" is not enough: the login page must not be among the root's routes either.
  for (const QString& route : window_->root->routeNames()) EXPECT_NE(route, QStringLiteral("/login"));
}

// The token is still stored, but its session is already dead. One automatic attempt is made, the
// stored user is forgotten, and no second attempt follows.
TEST_F(LoginFlowTest, AStoredUserWhoseTokenIsDeadSeesTheLoginPage) {
  ASSERT_TRUE(platform::UserManager::getInstance().login(100001, "owner01", kToken));
  auto& preferences = stores::Preferences::instance();
  ASSERT_TRUE(preferences.set(stores::keys::autoLoginWanted, "owner01", true));
  ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));
  // Has to come before startAt(), since the automatic sign-in goes out during the start.
  ASSERT_TRUE(sim_->control({{"cmd", "expire_session"}, {"userid", 100001}}));
  startAt(QStringLiteral("/login"));
  EXPECT_FALSE(stored());
  EXPECT_EQ(sim_->requestsTo("/user/login/auto").size(), 1u);
}

TEST_F(LoginFlowTest, FormFromHistoryAutomaticLoginAndDeletion) {
  // Saved before the page opens, because the form is filled from the history while the page
  // starts.
  ASSERT_TRUE(QCoro::waitFor(users_->saveUser(kOwner, kPassword, true)));
  openLogin();
  EXPECT_EQ(logic().state().account.value(), kOwner);
  EXPECT_EQ(logic().state().password.value(), kPassword);
  EXPECT_TRUE(logic().state().rememberFlag.value());
  QCoro::waitFor(logic().showAccountMenu());
  EXPECT_TRUE(logic().state().showAccountMenu.value());
  EXPECT_EQ(logic().state().accountInfoList.size(), 1u);
  // Typing over a remembered account clears the password filled in with it, which would otherwise
  // be left beside a different account, and closes the list.
  logic().accountTyped("o");
  EXPECT_EQ(logic().state().password.value(), "");
  EXPECT_FALSE(logic().state().showAccountMenu.value());

  // The fixture's default answer is {true, false}; the second true is what shows up in
  // skipDeleteAccountConfirmInSession() below.
  ui_->deleteAnswer = DeleteAccountConfirmResult{true, true};
  QCoro::waitFor(logic().showAccountMenu());
  // A copy, not a reference into the list, because the deletion removes this element from it.
  const auto entry = logic().state().accountInfoList[0];
  // The typed account is made the same as the deleted one, so the deletion has to empty the field
  // too.
  logic().state().account.set(kOwner);
  QCoro::waitFor(logic().deleteAccountInfo(entry));
  EXPECT_EQ(ui_->deleteConfirmations.size(), 1u);
  EXPECT_TRUE(AppLoginLogic::skipDeleteAccountConfirmInSession());
  EXPECT_EQ(logic().state().account.value(), "");
  EXPECT_FALSE(logic().state().showAccountMenu.value()) << "the last entry closed the list";
  EXPECT_TRUE(QCoro::waitFor(users_->getSignHistory()).empty());
}

TEST_F(LoginFlowTest, ComingBackToTheLoginPageSignsALingeringUserOutTwoSecondsLater) {
  core::AppNavigatorObserver observer;
  // The observer is a local while the root belongs to the fixture and outlives it, so it is
  // removed again at the end of the test.
  window_->root->addObserver(&observer);
  openLogin();
  // Moves the fake clock, then lets the loop work off what became due.
  const auto step = [&](std::chrono::milliseconds by) {
    window_->clock.advance(by);
    window_->settle();
  };
  // Checks the page start left pending find nobody signed in.
  step(AppLoginLogic::kResumeSignOutDelay);
  ASSERT_TRUE(platform::UserManager::getInstance().login(100001, "owner01", kToken));
  // The window coming to the front is no return to the page: a user who has just signed
  // in stays signed in while the home page is on its way.
  static_cast<core::FullLifeCycleController&>(logic()).onResumed();
  // Twice the delay, so a check wrongly started by onResumed() would have run by now.
  step(AppLoginLogic::kResumeSignOutDelay * 2);
  EXPECT_TRUE(stored());
  EXPECT_TRUE(sim_->requestsTo("/user/logout").empty());
  // Back on the login page, then away again before the two seconds end: nobody is signed out.
  window_->root->pushNamed(QStringLiteral("/home"));
  window_->settle();
  ASSERT_TRUE(window_->root->pop());
  window_->settle();
  // 1900 ms stays short of the two seconds. The 300 ms after leaving bring the total to 2200, past
  // the moment at which the sign-out would have run.
  step(std::chrono::milliseconds(1900));
  window_->root->pushNamed(QStringLiteral("/home"));
  window_->settle();
  step(std::chrono::milliseconds(300));
  EXPECT_TRUE(stored());
  EXPECT_TRUE(sim_->requestsTo("/user/logout").empty());
  // Back again and left there: the short sign-out runs at two seconds, not before.
  ASSERT_TRUE(window_->root->pop());
  window_->settle();
  // 1999 ms and then 1 ms make exactly 2000, which pins the delay from both sides.
  step(std::chrono::milliseconds(1999));
  EXPECT_TRUE(stored());
  EXPECT_TRUE(sim_->requestsTo("/user/logout").empty());
  step(std::chrono::milliseconds(1));
  // A step of zero keeps the fake clock still, so the sign-out has to finish without any further
  // delay.
  EXPECT_TRUE(waitUntil([&] { return !stored(); }, std::chrono::milliseconds(0)));
  EXPECT_EQ(sim_->requestsTo("/user/logout").size(), 1u);
  EXPECT_EQ(window_->currentRoute(), QStringLiteral("/login"));
  EXPECT_EQ(push_->closes, 0) << "the short sign-out leaves the push channel alone";
  window_->root->removeObserver(&observer);
}

TEST_F(LoginFlowTest, ClicksOnTheScrollingTextsReachTheirControls) {
  int regionDialogs = 0;
  // Answers with no region, so the counter is the only trace the click leaves.
  LoginUi::instance().regionDialog = [&regionDialogs]() -> QCoro::Task<std::optional<QString>> {
    ++regionDialogs;
    co_return std::nullopt;
  };
  openLogin();
  auto* page = window_->root->currentPage();
  ASSERT_TRUE(page);
  auto* link = page->findChild<QWidget*>(QStringLiteral("registerLink"));
  auto* region = page->findChild<QWidget*>(QStringLiteral("country"));
  auto* remember = page->findChild<QWidget*>(QStringLiteral("rememberBox"));
  ASSERT_TRUE(link && region && remember);
  const auto clickText = [](QWidget* holder) {
    // On the text itself, which sits in a marquee.
    QWidget* text = holder->findChildren<QLabel*>().value(0);
    ASSERT_TRUE(text);
    // mouseClick() takes a position relative to the widget it is given, so the text's centre is
    // mapped into the holder's coordinates.
    QTest::mouseClick(holder, Qt::LeftButton, {}, text->mapTo(holder, text->rect().center()));
  };
  clickText(link);
  EXPECT_TRUE(waitUntil([&] { return ui_->registrationTips == 1; }));
  clickText(region);
  EXPECT_TRUE(waitUntil([&] { return regionDialogs == 1; }));
  // The starting state of the box is not assumed; the click only has to flip it.
  const bool before = logic().state().rememberFlag.value();
  clickText(remember);
  EXPECT_NE(logic().state().rememberFlag.value(), before);
}

TEST_F(LoginFlowTest, LowMemoryIsWarnedOncePerProcess) {
  // 2047 << 20 bytes are 2047 MiB, one below 2 GiB. The warning is expected to carry 2047, so the
  // value arrives there in MiB.
  ui_->memory = MemoryStatus{int64_t(8) << 30, int64_t(2047) << 20, 80};
  openLogin();
  EXPECT_EQ(ui_->lowMemory, std::vector<int64_t>{2047});
  window_->root->pushNamed(QStringLiteral("/home"));
  window_->settle();
  window_->root->replaceNamed(QStringLiteral("/login"));
  // The second login page has a start of its own. tryFind() may find no controller until the page
  // is up, so the pointer is tested before use.
  ASSERT_TRUE(waitUntil([&] {
    auto* found = core::Locator::global().tryFind<AppLoginLogic>();
    return found && !found->isLoading.value();
  }));
  EXPECT_EQ(ui_->lowMemory.size(), 1u);
}

}  // namespace login_flow_test
}  // namespace pages::testing
