// The start-up of each process kind, run in this process with a fake clock, recording
// services and a recorder in place of the process end.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "cloud_api/app_web_api/preference_reader.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/navigator.h"
#include "core/placeholder_page.h"
#include "core/secret_protector.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "shell/brand/app_global.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/startup/app_startup.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/language_sync_storage.h"
#include "shell/startup/port_lock_manager.h"
#include "shell/startup/startup_window.h"
#include "reserved_port.h"
#include "translations/app_translation_service.h"
#include "startup_test_support.h"
#include "platform/user_manager.h"
#include "stores/preferences.h"

using namespace std::chrono_literals;

namespace shell {
namespace {

using testing::anyLineContains;
using testing::base64Url;
using testing::decodedLogLines;
using testing::filesMatching;
using testing::payloadArg;

// Tries to listen on the loopback address. The probe closes when it goes out of scope, so a free
// port is free again on return. A listener inside this same process counts as taken too, which
// lets a test see the lock it holds itself.
bool portIsFree(uint16_t port) {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, port);
}

// Runs the start-up inside the test process, so nothing may leak from one test to the next:
// TearDown undoes the process-wide settings, and the members, destroyed after it in reverse order,
// undo the rest. The data folder is declared first and so goes last.
class AppStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lockPort_ = heldLockPort_.port();
    // Port 0 would make the system choose a port on each listen, and the lock and portIsFree would
    // then look at different ones.
    ASSERT_NE(lockPort_, 0);
    PortLockManager::setLockPortOverride(lockPort_);
    useEdition("Corvane Durud");
    view_ = std::make_unique<QWidget>();
    view_->setWindowTitle(kRunnerTitle);
  }

  // The start-up is shut down first, because it was given a plain pointer to the view that the
  // next line destroys. The overrides, the edition variable and the locale are process-wide and
  // would otherwise carry over into the next test.
  void TearDown() override {
    AppStartup::shutdown();
    view_.reset();
    PortLockManager::setLockPortOverride(std::nullopt);
    qunsetenv("CORVANE_PRODUCT_NAME");
    AppGlobal::resetPackageInfo();
    AppGlobal::multiScreenVideoArgs().clear();
    AppTranslationService::setCurrentLocale(std::nullopt);
    core::SecretProtector::resetInstance();
  }

  // The variable is set before the package info is reset, so that the next reader of that info
  // finds the new name in place. A test may call it again to replace the edition chosen in SetUp,
  // as long as it does so before start().
  static void useEdition(const char* name) {
    qputenv("CORVANE_PRODUCT_NAME", name);
    AppGlobal::resetPackageInfo();
  }

  // Drops the result of run: the tests judge a start by the recorded exit codes, the journal, the
  // view and the logs. The view stays owned by the fixture.
  void start(const QStringList& args) { (void)AppStartup::run({args, nullptr, view_.get()}); }

  // The one log file matching `pattern` in `folder` (relative to the app-data folder).
  std::vector<std::string> logOf(const QString& folder, const QString& pattern) {
    // Lines still waiting to be written would be missing from the files read below.
    KQLog::flush();
    const QStringList files = filesMatching(data_.path(folder), pattern);
    // EXPECT rather than ASSERT, since an ASSERT can only be used in a function returning void.
    // The next line therefore has to cope with an empty list.
    EXPECT_EQ(files.size(), 1) << pattern.toStdString() << " in " << folder.toStdString();
    return files.isEmpty() ? std::vector<std::string>{} : decodedLogLines(files.front());
  }

  // Gives an empty string both when there is no root navigator and when its page is not a
  // placeholder, so comparing with "" shows that no named page came up.
  QString rootPageName() const {
    core::Navigator* root = AppStartup::rootNavigator();
    auto* page = root ? qobject_cast<core::PlaceholderPage*>(root->currentPage()) : nullptr;
    return page ? page->routeName() : QString();
  }

  testing::ServiceJournal& journal() { return *services_.journal; }

  static constexpr const char* kRunnerTitle = "Runner Title";
  testing::ScopedAppData data_;
  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  testing::ScopedRecordingServices services_;
  testing::ExitRecorder exits_;
  std::unique_ptr<QWidget> view_;
  testsupport::ReservedPort heldLockPort_;  // the port lock listens on it
  uint16_t lockPort_ = 0;
};

TEST_F(AppStartupTest, MainWindowHoldsThePortStartsItsServicesInOrderAndShowsMain) {
  start({});
  EXPECT_TRUE(exits_.codes.empty());
  EXPECT_EQ(AppStartup::currentKind(), ProcessKind::mainWindow);
  EXPECT_TRUE(PortLockManager::isHeld());
  EXPECT_FALSE(portIsFree(lockPort_));
  // The page's own name and the navigator's record of the route are checked separately; a page
  // built for the wrong route would satisfy only one of them.
  EXPECT_EQ(rootPageName(), "/main");
  EXPECT_EQ(AppStartup::rootNavigator()->currentRoute(), "/main");
  EXPECT_TRUE(view_->isVisible());
  EXPECT_EQ(view_->size(), QSize(900, 560));
  EXPECT_TRUE(view_->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(view_->windowTitle(), kRunnerTitle);
  EXPECT_NE(core::tryFind<ILanguageProvider>(), nullptr);
  EXPECT_EQ(stores::Preferences::instance().store(), AppStores::preferences());

  // The whole list is compared, so an added, missing or swapped call fails. It is read as soon as
  // start() returns, before the event loop has turned, which is why the first-frame calls are not
  // in it.
  const std::vector<std::string> expected{
      "store.shouldBlock", "store.listen",     "bridge.openedFiles:main window",
      "policy.init",       "providers.init",   "shareSession.init",
      "lanHost.init",      "guestMedia.init",  "guest.init",
      "policy.check"};
  EXPECT_EQ(journal().calls, expected);
  // The first-frame tasks, in order.
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().called("ai.startIfEnabled"); }, 5000));
  // The wait above has seen the later of the two calls, so both positions can be compared now.
  EXPECT_LT(journal().indexOf("store.resume"), journal().indexOf("ai.startIfEnabled"));

  EXPECT_TRUE(QFile::exists(data_.path("RUVAppSettings.sqlite")));
  EXPECT_TRUE(QFile::exists(data_.path("preferences.sqlite")));
  const auto lines = logOf("KQLog", "KQLog-*.log");
  EXPECT_TRUE(anyLineContains(lines, "Program run args=[]"));
  EXPECT_TRUE(anyLineContains(lines, "root route /main"));
}

// Closing the stores while the client runs (a store update closes them before it
// installs): the process-wide facades the start-up attached to the preferences no
// longer point at them, so a later use finds no store instead of a freed one.
TEST_F(AppStartupTest, ClosingTheStoresDetachesThePreferencesFacades) {
  start({});
  // The pointers must be set before the close; otherwise finding them null afterwards would prove
  // nothing.
  ASSERT_NE(AppStores::preferences(), nullptr);
  ASSERT_EQ(stores::Preferences::instance().store(), AppStores::preferences());
  ASSERT_EQ(platform::UserManager::getInstance().preferences(), AppStores::preferences());
  ASSERT_NE(cloud_api::processPreferences(), nullptr);
  ASSERT_NE(cloud_api::processClientPreferences(), nullptr);
  AppStores::close();
  EXPECT_EQ(AppStores::preferences(), nullptr);
  EXPECT_EQ(stores::Preferences::instance().store(), nullptr);
  EXPECT_EQ(platform::UserManager::getInstance().preferences(), nullptr);
  EXPECT_EQ(cloud_api::processPreferences(), nullptr);
  EXPECT_EQ(cloud_api::processClientPreferences(), nullptr);
}

// Opening the stores again frees the ones open before: the readers attached to those
// let go of them as on a close.
TEST_F(AppStartupTest, OpeningTheStoresAgainDetachesTheReadersOfTheFormerOnes) {
  start({});
  ASSERT_EQ(stores::Preferences::instance().store(), AppStores::preferences());
  QTemporaryDir other;
  AppStores::open(other.path());
  // Opening does not attach the new stores by itself: the facades are left with none, although
  // AppStores now has stores open in the other folder.
  EXPECT_EQ(stores::Preferences::instance().store(), nullptr);
  EXPECT_EQ(platform::UserManager::getInstance().preferences(), nullptr);
  EXPECT_EQ(cloud_api::processPreferences(), nullptr);
  EXPECT_EQ(cloud_api::processClientPreferences(), nullptr);
}

TEST_F(AppStartupTest, SecondMainWindowGivesUpAfterItsRetriesAndEndsWithZero) {
  // A plain server stands in for the first window. It has to listen before start(), so that the
  // lock finds the port taken on its first try.
  QTcpServer firstWindow;
  ASSERT_TRUE(firstWindow.listen(QHostAddress::LocalHost, lockPort_));
  start({});
  // The fake clock makes the limit exact: at 2999 ms the window is still retrying, and the next
  // millisecond, 3000 in all, ends it. No real time passes.
  clock_.advance(2999ms);
  EXPECT_TRUE(exits_.codes.empty());
  clock_.advance(1ms);
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
  EXPECT_FALSE(view_->isVisible());
  // Giving up comes before the services are started and before any page is shown.
  EXPECT_FALSE(journal().called("policy.init"));
  EXPECT_EQ(rootPageName(), "");
  EXPECT_TRUE(anyLineContains(logOf("KQLog", "KQLog-*.log"), "程序已经运行"));
}

TEST_F(AppStartupTest, InterruptReleasesThePortAndEndsWithZero) {
  start({});
  ASSERT_TRUE(PortLockManager::isHeld());
  // The signal reaches this very process, so the start-up must have its handler installed by now;
  // the default action would end the whole test run. The exit is waited for because it may arrive
  // only with a later turn of the event loop.
  ASSERT_EQ(::raise(SIGINT), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !exits_.codes.empty(); }, 5000));
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
  EXPECT_TRUE(portIsFree(lockPort_));
}

TEST_F(AppStartupTest, ZelmoraMainWindowIsTitledOnlyInChinese) {
  useEdition("Zelmora");
  // The language is saved before start(), which picks the title from it. The stored form is
  // language and country joined by a comma, and "zh,TW" counts as Chinese here.
  LanguageSyncStorage::saveMainWindowLanguageCode(QStringLiteral("zh,TW"));
  start({});
  EXPECT_EQ(view_->windowTitle(), QString::fromUtf8("卢姆拉"));
  // A second start in the same test needs the first one ended, and a new view as well, since the
  // old one already carries the Chinese title and could not show that English leaves the runner's
  // title alone.
  AppStartup::shutdown();

  LanguageSyncStorage::saveMainWindowLanguageCode(QStringLiteral("en"));
  view_ = std::make_unique<QWidget>();
  view_->setWindowTitle(kRunnerTitle);
  start({});
  EXPECT_EQ(view_->windowTitle(), kRunnerTitle);
}

TEST_F(AppStartupTest, SubWindowForAnotherKindEndsWithZeroWithoutAWindow) {
  // The payload itself is readable, but it names a kind other than MultiScreenVideo.
  const QString payload = payloadArg({{"MultiScreen", "MultiScreenPicture"}});
  start({"--sub-window", payload});
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
  EXPECT_FALSE(view_->isVisible());
  // The kind is judged before the sub-window's data folder is made, so a refused launch leaves
  // only its log, which lies in the common log folder.
  EXPECT_FALSE(QDir(data_.path("sub_window")).exists());
  EXPECT_FALSE(PortLockManager::isHeld());
  EXPECT_TRUE(anyLineContains(logOf("KQLog", "KQLogSub-*.log"), "subwindow args: [--sub-window, " +
                                                                       payload.toStdString() + "]"));
}

TEST_F(AppStartupTest, SubWindowShowsTheMultiScreenVideoRouteWithItsArguments) {
  // The payload's arguments take two ways: "title" becomes the window title, and the whole map,
  // with page 4 in it, is kept in AppGlobal for the page to read.
  start({"--sub-window", payloadArg({{"MultiScreen", "MultiScreenVideo"},
                                     {"MultiScreenVideoArgs", {{"title", "Wall 2"}, {"page", 4}}}})});
  EXPECT_TRUE(exits_.codes.empty());
  EXPECT_EQ(AppStartup::currentKind(), ProcessKind::subWindow);
  EXPECT_EQ(rootPageName(), "/main_multi_screen_video");
  EXPECT_EQ(view_->windowTitle(), "Wall 2");
  EXPECT_EQ(AppGlobal::multiScreenVideoArgs().value("page").toInt(), 4);
  EXPECT_TRUE(QFile::exists(data_.path("sub_window/RUVAppSettings.sqlite")));
  EXPECT_FALSE(PortLockManager::isHeld());
  EXPECT_GE(view_->minimumWidth(), 640);
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().called("store.resume"); }, 5000));

  // Closing is held back; until the page handles it, a close request ends the process.
  view_->close();
  // The view is still visible straight after close(), so the close event was refused. The process
  // end follows from the event loop, hence the wait.
  EXPECT_TRUE(view_->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !exits_.codes.empty(); }, 5000));
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
}

TEST_F(AppStartupTest, SubWindowWithBrokenArgumentsEndsWithZero) {
  // The JSON library turns {1, 2} into an array, because its elements are not pairs led by a
  // string. The arguments should be an object, so the start fails after the kind was accepted, and
  // still ends with 0.
  start({"--sub-window", payloadArg({{"MultiScreen", "MultiScreenVideo"}, {"MultiScreenVideoArgs", {1, 2}}})});
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
  EXPECT_TRUE(anyLineContains(logOf("KQLog", "KQLogSub-*.log"), "start subwindow failed: "));
}

TEST_F(AppStartupTest, UndecodablePayloadStartsTheMainWindowAndLogsWhy) {
  // A payload that cannot be decoded does not end the process. The launch falls back to the main
  // window, and the reason goes to the main window's log, not to a sub-window log.
  start({"--sub-window", "--payload=%%"});
  EXPECT_EQ(AppStartup::currentKind(), ProcessKind::mainWindow);
  EXPECT_TRUE(anyLineContains(logOf("KQLog", "KQLog-*.log"), "解析子窗口命令行参数失败: "));
}

TEST_F(AppStartupTest, LiveExtensionWindowTakesTheMainWindowsAppearance) {
  // The appearance travels as JSON in base64url on the command line. Theme mode 2 arrives as dark,
  // and the colour comes through unchanged.
  const nlohmann::json appearance{
      {"locale", {{"languageCode", "en"}}}, {"themeMode", 2}, {"primaryColor", 0xFF00AA00u}};
  start({"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=7",
         "--live-extension-token=secret-token-42", "--live-extension-appearance=" + base64Url(appearance.dump())});
  EXPECT_TRUE(exits_.codes.empty());
  EXPECT_EQ(AppStartup::currentKind(), ProcessKind::liveExtensionWindow);
  EXPECT_EQ(rootPageName(), "LiveExtensionWindowPage");
  EXPECT_EQ(view_->windowTitle(), "Live Extension Window 7");
  // The id 7 from the command line reappears in the window title, the launch record, the settings
  // folder and the log name, which keeps several such windows apart.
  EXPECT_EQ(journal().childLaunchWindowId, 7);
  EXPECT_EQ(AppThemeController::to().themeMode.value(), AppThemeMode::dark);
  EXPECT_EQ(AppThemeController::to().brandTheme.value().primaryColor, 0xFF00AA00u);
  EXPECT_FALSE(PortLockManager::isHeld());

  // Reads the window's own settings file through a separate store, to show that the mode was
  // written to disk and not just set in memory.
  auto box = core::KvStore::open(data_.path("live_extension_7/RUVAppSettings.sqlite").toStdString());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->getInt("AppThemeMode"), 2);
  const auto lines = logOf("KQLog", "KQLogLiveExtension-7-*.log");
  // The log must have lines first: an empty one would pass the next check without showing that the
  // token is kept out.
  EXPECT_FALSE(lines.empty());
  EXPECT_FALSE(anyLineContains(lines, "secret-token-42"));
  // There is no event to wait for when a call must not happen, so the loop runs for a short real
  // time in which a first-frame task would have had its turn.
  QTest::qWait(50);
  EXPECT_FALSE(journal().called("store.resume"));  // no first-frame task for this kind
}

TEST_F(AppStartupTest, LiveExtensionWindowThatCannotStartEndsWithMinusOne) {
  // The parent folder has to exist before the blocking file can be created in it.
  ASSERT_TRUE(QDir().mkpath(data_.appData()));
  QFile blocker(data_.path("live_extension_7"));  // a file where the folder must go
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  start({"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=7", "--live-extension-token=t"});
  // This kind reports a failed start with -1, unlike a sub-window with broken arguments, which
  // ends with 0. The log still exists because it is not kept in the blocked folder.
  EXPECT_EQ(exits_.codes, std::vector<int>{-1});
  EXPECT_FALSE(view_->isVisible());
  EXPECT_TRUE(anyLineContains(logOf("KQLog", "KQLogLiveExtension-7-*.log"), "启动直播扩展窗口失败: "));
}

TEST_F(AppStartupTest, PageShareReceiverKeepsItsLogAndSettingsInItsFolder) {
  start({"--page-share-receiver"});
  EXPECT_TRUE(exits_.codes.empty());
  EXPECT_EQ(rootPageName(), "PageShareGuestPage");
  // The guest's media must be ready before the guest service itself is started.
  EXPECT_LT(journal().indexOf("guestMedia.init"), journal().indexOf("guest.init"));
  EXPECT_TRUE(view_->windowTitle().endsWith(" - Local Test"));
  EXPECT_TRUE(QFile::exists(data_.path("page_share_receiver/RUVAppSettings.sqlite")));
  const QStringList logs = filesMatching(data_.path("page_share_receiver"), "KQLogPageShareReceiver-*.log");
  ASSERT_EQ(logs.size(), 1);
  KQLog::flush();
  // The log's opening line names the log file's own full path.
  EXPECT_TRUE(anyLineContains(decodedLogLines(logs.front()), "启动本机分享接收测试模式 log=" + logs.front().toStdString()));
}

TEST_F(AppStartupTest, FilePlayerHandsItsFilesToARunningPlayer) {
  useEdition("Ruvo Pro");
  // Set before start(), which asks the running player straight away. With no file on the command
  // line the request is just to come to the front, "focus".
  journal().fileBridgeAnswersOk = true;
  start({"--file-player"});
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
  EXPECT_TRUE(journal().called("bridge.send:focus"));
  EXPECT_FALSE(view_->isVisible());
}

TEST_F(AppStartupTest, FilePlayerStartsWhenNoPlayerAnswers) {
  useEdition("Ruvo Pro");
  start({"--file-player"});
  EXPECT_TRUE(exits_.codes.empty());
  EXPECT_EQ(AppStartup::currentKind(), ProcessKind::filePlayer);
  EXPECT_EQ(rootPageName(), "FilePlayerAppPage");
  // With no answer from another player this one takes over the role, and its server is up before
  // it begins to listen for requests.
  EXPECT_LT(journal().indexOf("bridge.startServer"), journal().indexOf("bridge.listen"));
  EXPECT_TRUE(journal().called("bridge.openedFiles:file player"));
  EXPECT_EQ(filesMatching(data_.path("file_player"), "KQLogFilePlayer-*.log").size(), 1);
  // The player does not take the main window's port, so both can run side by side.
  EXPECT_FALSE(PortLockManager::isHeld());
}

TEST_F(AppStartupTest, PendingStoreUpdateStopsTheStartWithZero) {
  journal().blockForUpdate = true;
  start({"--page-share-receiver"});
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
  EXPECT_TRUE(journal().called("store.showUpdatingAndExit"));
  EXPECT_FALSE(journal().called("store.listen"));
  // The update check comes before the process kind is settled, so the kind stays unset. For the
  // same reason the message below is in the common log, although the launch asked for the
  // receiver.
  EXPECT_FALSE(AppStartup::currentKind());
  EXPECT_TRUE(anyLineContains(logOf("KQLog", "KQLog-*.log"), "应用商店更新尚未完成，阻止旧版本启动"));
}

}  // namespace
}  // namespace shell
