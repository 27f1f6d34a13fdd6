/*
 * Runs the real account provider and login controller against a cloudsim server started for each
 * test, inside a main window with a fake clock. SetUp builds in order the window, the secret
 * store, the server, the stores and the provider, then replaces the login dialogs with hooks that
 * record calls and give prepared answers. Tests open a route or the login page, sign in through
 * the controller and read what the server was asked. TearDown waits for running region queries
 * before it takes these parts down, and puts the replaced process-wide hooks back.
 */
#include "login_fixture.h"

#include <QApplication>
#include <QTest>

#include "cloud_environments.h"
#include "core/coro.h"
#include "core/secret_protector.h"
#include "core/service_locator.h"
#include "platform/user_manager.h"
#include "shell/startup/app_stores.h"
#include "stores/accounts_manager.h"
#include "stores/device_manager.h"

namespace pages::testing {

namespace {

// Counts lines, not hits: a line that holds the text twice adds one.
size_t linesWith(const std::vector<std::string>& lines, std::string_view text) {
  size_t count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

}  // namespace

bool LoginFixture::regionQueriesEnded(const std::vector<std::string>& lines) {
  // Each query logs its begin and its end; a first answer that failed begins the backup
  // at once, which logs its own end.
  const size_t backups = linesWith(lines, "queryRegionCode begin Backup");
  // The search text is also the start of the backup's begin line, so backups are taken off. One
  // query that fell back logs begin, end, begin Backup and end Backup: begun is 2 - 1 = 1 and
  // ended is 1 - 1 + 1 = 1, which counts as finished; before the last line ended is 0.
  const size_t begun = linesWith(lines, "queryRegionCode begin") - backups;
  const size_t ended =
      linesWith(lines, "queryRegionCode end:") - backups + linesWith(lines, "queryRegionCode end Backup:");
  return ended >= begun;
}

void LoginFixture::SetUp() {
  window_ = std::make_unique<MainWindowFixture>();
  // Secrets (the user record, the remembered accounts) are kept protected.
  ASSERT_TRUE(core::SecretProtector::configure(core::SecretProtector::keyFileIn(window_->data.appData().toStdString())));
  // The account gateway checks request times against the real clock.
  window_->clock.setNow(QDateTime::currentDateTime());
  testsupport::CloudsimFixture::Options options;
  options.listen = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
  // Virtual, so a derived fixture can add its accounts before the server starts.
  options.fixture = cloudData();
  sim_ = std::make_unique<testsupport::CloudsimFixture>(options);
  ASSERT_TRUE(sim_->started()) << sim_->error();
  requestsBefore_ = 0;
  info_ = model::testing::testAppInfo();
  model::testing::useCloudsim(*sim_, cache_.path().toStdString(), shell::AppStores::preferences(), info_);
  // Replaces the process-wide manager with one on this test's preferences, so accounts remembered
  // in an earlier test do not carry over.
  stores::AccountsManager::instance() = stores::AccountsManager(stores::Preferences::instance());
  model::UserProviderServices services = model::UserProviderServices::processDefaults();
  services.appInfo = [info = info_]() -> QCoro::Task<core::Result<platform::AppInfo>> {
    co_return core::Result<platform::AppInfo>::success(*info);
  };
  // These three do nothing, which keeps sign-in and sign-out from starting work beside the
  // requests under test.
  services.reloadWakeServers = [] {};
  services.closeWakeServers = [] {};
  services.checkUploadLog = [](bool) {};
  users_ = std::make_shared<model::UserProvider>(services);
  // Registered under the interface, so pages that look up the provider get this one.
  core::Locator::global().put<model::IUserProvider>(users_);
  previousPush_ = model::pushChannelSlot();
  model::pushChannelSlot() = push_;

  // Copied before any hook is changed; TearDown puts the whole set back.
  previousUi_ = LoginUi::instance();
  LoginUi& ui = LoginUi::instance();
  ui.snack = [r = ui_](const QString& message) { r->snacks.push_back(message); };
  ui.lockDialog = [r = ui_] { ++r->lockDialogs; };
  // The answer is read when the dialog would open, so a test can set it any time before that.
  ui.confirmDelete = [r = ui_](QString account) -> QCoro::Task<std::optional<DeleteAccountConfirmResult>> {
    r->deleteConfirmations.push_back(account);
    co_return r->deleteAnswer;
  };
  ui.lowMemoryDialog = [r = ui_](int64_t free) -> QCoro::Task<void> {
    r->lowMemory.push_back(free);
    co_return;
  };
  ui.regionDialog = [r = ui_]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(r->regionAnswer); };
  ui.registrationTips = [r = ui_] { ++r->registrationTips; };
  ui.platformVersion = [] { return QStringLiteral("Debian GNU/Linux 12"); };
  ui.memoryStatus = [r = ui_] { return r->memory; };
  // Both flags belong to the process and would otherwise keep a dialog shown or skipped in one
  // test from appearing in the next.
  AppLoginLogic::insufficientMemoryDialogShown() = false;
  AppLoginLogic::skipDeleteAccountConfirmInSession() = false;
  // The region the login page applies at start (China: region 1).
  ASSERT_TRUE(stores::DeviceManager::getInstance().setUserSelectedCountryCode("156"));
}

void LoginFixture::TearDown() {
  LoginUi::instance() = previousUi_;
  model::pushChannelSlot() = previousPush_;
  // A region query the login page started holds the cloud client it began on, which
  // reads this test's preferences: it ends before they close.
  (void)waitUntil([&] { return regionQueriesEnded(window_->logLines()); });
  window_.reset();
  core::SecretProtector::resetInstance();
  users_.reset();
  sim_.reset();
  model::testing::leaveCloudsim();
}

// Each poll handles events, moves the fake clock by `step` and then asks `done`, so timers run out
// while waiting. The limit of 20 s is real time, and false means it was reached.
bool LoginFixture::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds step) {
  return QTest::qWaitFor(
      [&] {
        window_->settle();
        window_->clock.advance(step);
        return done();
      },
      20000);
}

void LoginFixture::startAt(const QString& route) {
  window_->start();
  ASSERT_TRUE(waitUntil([&] { return window_->currentRoute() == route; })) << window_->currentRoute().toStdString();
}

void LoginFixture::openLogin() {
  window_->root->pushNamed(QStringLiteral("/login"));
  // The controller is missing until the page has been built and is still loading for a while after
  // that; both have to be over before a test uses it.
  ASSERT_TRUE(waitUntil([&] {
    auto* found = core::Locator::global().tryFind<AppLoginLogic>();
    return found && !found->isLoading.value();
  }));
}

AppLoginLogic& LoginFixture::logic() { return core::Locator::global().find<AppLoginLogic>(); }

// Sets the account and password in the controller's state without typing. The page has to be open,
// since logic() takes its controller from the locator.
bool LoginFixture::login(const std::string& account, const std::string& password) {
  logic().state().account.set(account);
  logic().state().password.set(password);
  // Kept apart from the result, because false is also a valid outcome of a finished login.
  bool ended = false;
  bool result = false;
  core::launch(
      [](AppLoginLogic* logic, bool* ended, bool* result) -> QCoro::Task<void> {
        *result = co_await logic->loginBase();
        *ended = true;
      }(&logic(), &ended, &result),
      "test login");
  EXPECT_TRUE(waitUntil([&] { return ended; }));
  return result;
}

// In order of arrival, from the start of this test's cloudsim on, so requests made while a page
// opens are included.
std::vector<std::string> LoginFixture::pathsSinceStart() const {
  std::vector<std::string> paths;
  for (const auto& request : sim_->requests()) paths.push_back(request["path"].get<std::string>());
  return paths;
}

// Null when nobody is signed in.
std::shared_ptr<platform::UserInfo> LoginFixture::stored() const {
  return platform::UserManager::getInstance().currentUser();
}

}  // namespace pages::testing
