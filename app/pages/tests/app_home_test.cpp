/*
 * Runs the home page inside a real main window, with the player, user service, share journal and
 * clock replaced by the fixture's fakes. Tests act through clicks or the page's logic, move the
 * fake clock past delays, let pending tasks settle, and then read the page's state and what the
 * fakes recorded. The fakes and the code under test meet in the global locator and in
 * MainWindowServices, so what a test registers there, and when, decides which path the code takes.
 * The same holds for the current language, which tests put back after changing it. Later tests
 * cover the full-screen controller, its view and the approval of a page share.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "showing_tray.h"
#include "await_task.h"
#include "chinese_texts.h"
#include "core/coro.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"

#include "core/service_locator.h"
#include "pages/app_video_preview/views/app_video_preview_page.h"
#include "pages/chrome/app_setting_menu.h"
#include "pages/chrome/custom_title_bar.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/resizable_window.h"
#include "pages/chrome/window_button.h"
#include "pages/home/app_home_logic.h"
#include "pages/home/app_home_page.h"
#include "pages/home/bottom_bar.h"
#include "pages/services/page_controls.h"
#include "pages_test_support.h"
#include "shell/startup/app_stores.h"
#include "stores/preferences.h"
#include "translations/app_translation_service.h"
#include "widget_grab.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace home_test {

using namespace std::chrono_literals;
using testing::MainWindowFixture;
using widgets::DesktopPlayMode;
using widgets::DeviceVideoSyncService;

// The home page of a signed-in user, shown in the fixture's window.
struct HomeFixture : MainWindowFixture {
  // The user and the automatic sign-in setting are stored before start(), so that the window opens
  // on the home route. The player's modes recorded during start are then cleared, and a test sees
  // just those its own actions cause.
  HomeFixture() {
    users->user = testing::userNamed(42, "ann@example.invalid");
    (void)stores::Preferences::instance().set(stores::keys::autoLoginWanted, "ann@example.invalid", true);
    start();
    player->modes.clear();
  }
  AppHomeLogic& logic() { return core::Locator::global().find<AppHomeLogic>(); }
  // Null when the current route is not the home page, so tests assert it before use.
  AppHomePage* page() { return qobject_cast<AppHomePage*>(root->currentPage()); }
};

// One object serves both interfaces, so the device and cloud refreshes are counted side by side.
// The tasks never suspend: a count has gone up by the time the call returns.
class CountingMarks final : public IDeviceListControl, public ICloudPlayControl {
 public:
  int record = 0;
  int cloud = 0;
  QCoro::Task<void> updateAllRecordTypeSearchDate() override {
    ++record;
    co_return;
  }
  QCoro::Task<void> updateAllCloudSearchDate() override {
    ++cloud;
    co_return;
  }
  VideoCacheTasks cloudCacheTasks() const override { return {}; }
  QCoro::Task<void> refreshCloudStorageDirectory() override { co_return; }
};

// Records the ids it is asked for and reports success at once, so a test can tell whether and with
// what the live page was reached. Only the answer about the device order can be changed, through
// confirm.
class FakeLivePreview final : public ILivePreviewControl {
 public:
  bool confirm = true;
  std::vector<std::string> opened;
  void closeSubWindowForApplicationExit() override {}
  QCoro::Task<bool> openLivePreviewFromNotification(std::string deviceId, int) override {
    opened.push_back(deviceId);
    co_return true;
  }
  QCoro::Task<bool> confirmSortBeforeAddDevicePage() override {
    const bool answer = confirm;
    co_return answer;
  }
  QCoro::Task<bool> locatePageShareSession(std::string sessionId) override {
    located.push_back(sessionId);
    co_return true;
  }
  std::vector<std::string> located;
};

// Sends press and release straight to the widget, then runs the queued events so that their
// effects can be checked on the next line.
void click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  QApplication::processEvents();
}

TEST(AppHome, TabsSetPlayerModesAndRefreshDayMarks) {
  HomeFixture f;
  ASSERT_EQ(f.currentRoute(), "/home");
  ASSERT_TRUE(f.page());
  CountingMarks marks;
  core::Locator::global().putRef<IDeviceListControl>(marks);
  core::Locator::global().putRef<ICloudPlayControl>(marks);
  auto* bar = f.page()->findChild<BottomBar*>();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(qobject_cast<AppVideoPreviewPage*>(f.page()->currentTabPage())) << "the live tab is the live page";
  testsupport::grabWidgetPng(f.window.get(), QStringLiteral("home_page"));

  // Choosing the cloud tab refreshes its day marks at once and plans a second refresh for 3 s
  // later. The clock then moves 1 s, so that second refresh is still pending when tab 3 is chosen.
  click(bar->tab(2));
  EXPECT_EQ(f.player->modes, std::vector<int>{2});
  EXPECT_EQ(f.logic().state().barCurrentIndex.value(), 2);
  EXPECT_EQ(core::Locator::global().find<DeviceVideoSyncService>().activePlayMode.value(), DesktopPlayMode::cloudPlayMode);
  EXPECT_EQ(marks.cloud, 1) << "now";
  f.clock.advance(1000ms);
  click(bar->tab(3));  // within 3 s: the pending cloud refresh is cancelled
  EXPECT_EQ(marks.record, 1);
  // By now 4 s have passed since the cloud tab was chosen, well over its delay, and its count is
  // still 1: the refresh was dropped, not just late. The device recordings reach their second
  // refresh exactly here.
  f.clock.advance(AppHomeLogic::kMarkRefreshDelay);
  EXPECT_EQ(marks.cloud, 1);
  EXPECT_EQ(marks.record, 2) << "and 3 s later";

  click(bar->tab(3));  // the selected tab ignores clicks
  // Three more modes are not what follows from these clicks: the repeated tab 3 adds none, and
  // tabs 0 and 1 together add a single 0, which gives 2, 1, 0.
  click(bar->tab(0));
  click(bar->tab(1));
  EXPECT_EQ(f.player->modes, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(core::Locator::global().find<DeviceVideoSyncService>().activePlayMode.value(), DesktopPlayMode::deviceSetsMode);
  EXPECT_EQ(f.page()->currentTabPage()->objectName(), QStringLiteral("deviceManagePage")) << "the device-management page";
}

// Setting the locale does not by itself tell open widgets about it; the LanguageChange event does,
// and QWidget hands it on to its children. The locale is optional so that a previous state with
// none set can be restored.
void retranslate(QWidget* window, const std::optional<shell::UiLocale>& locale) {
  shell::AppTranslationService::setCurrentLocale(locale);
  QEvent change(QEvent::LanguageChange);
  QApplication::sendEvent(window, &change);
  QApplication::processEvents();
}

TEST(AppHome, ALanguageChangeRetranslatesTheHomeAndLivePagesInPlace) {
  HomeFixture f;
  // The notice lies in the same window that is searched for Chinese text below, so it is taken
  // away first.
  core::Snack::hide();  // the live page's notice that the player did not start
  AppHomePage* home = f.page();
  ASSERT_TRUE(home);
  QWidget* live = home->currentTabPage();
  ASSERT_TRUE(qobject_cast<AppVideoPreviewPage*>(live));
  auto* bar = home->findChild<BottomBar*>();
  ASSERT_TRUE(bar);
  const auto previous = shell::AppTranslationService::currentLocale();
  // Without this, the later check that no Chinese is left could pass on a page that never had any.
  ASSERT_FALSE(testsupport::chineseTexts(f.window.get()).isEmpty()) << "the page starts in Chinese";
  // Kept for both directions: the English tab must have another width, and the same width must
  // return with the old language.
  const int chineseWidth = bar->tab(0)->width();

  retranslate(f.window.get(), shell::UiLocale{"en", "", ""});
  const QStringList left = testsupport::chineseTexts(f.window.get());
  EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(f.page(), home) << "the home page is not built again";
  EXPECT_EQ(home->currentTabPage(), live) << "nor the live page";
  EXPECT_EQ(bar->tab(0)->accessibleName(), QStringLiteral("Live View"));
  EXPECT_NE(bar->tab(0)->width(), chineseWidth) << "the painted tab is sized for its new name";
  testsupport::grabWidgetPng(f.window.get(), QStringLiteral("home_page_english"));

  // The locale is shared by the whole process, so putting it back also keeps the tests that follow
  // in the language they expect.
  retranslate(f.window.get(), previous);
  EXPECT_EQ(bar->tab(0)->accessibleName(), QStringLiteral("视频预览"));
  EXPECT_EQ(bar->tab(0)->width(), chineseWidth);
}

// Each tab shown when the language changes, and each tab shown after it, holds no Chinese.
TEST(AppHome, EveryTabFollowsALanguageChange) {
  HomeFixture f;
  FakeLivePreview preview;
  // Opening the add-device tab asks this interface for a confirmation; the fake's default answer
  // is yes, so the loop can reach that tab.
  core::Locator::global().putRef<ILivePreviewControl>(preview);
  core::Snack::hide();
  AppHomePage* home = f.page();
  ASSERT_TRUE(home);
  const auto previous = shell::AppTranslationService::currentLocale();
  for (int tab : {kDeviceManageTab, kCloudPlayTab, kLocalPlayTab, kAddDeviceTab}) {
    SCOPED_TRACE(tab);
    // Awaits the logic's tab change directly instead of clicking, so a tab that needs an answer
    // first has had it when the task ends.
    testsupport::awaitTaskVoid(f.logic().updateCurrPage(tab));
    f.settle();
    ASSERT_EQ(f.logic().state().barCurrentIndex.value(), tab);
    QWidget* shown = home->currentTabPage();
    retranslate(f.window.get(), shell::UiLocale{"en", "", ""});
    const QStringList left = testsupport::chineseTexts(f.window.get());
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(home->currentTabPage(), shown) << "the tab page itself stays";
    testsupport::grabWidgetPng(f.window.get(), QStringLiteral("home_tab_%1_english").arg(tab));
    retranslate(f.window.get(), previous);
    // The next tab starts from Chinese again, which keeps its own check for English meaningful.
    EXPECT_FALSE(testsupport::chineseTexts(f.window.get()).isEmpty()) << "Chinese again";
  }
}

TEST(AppHome, AddDeviceTabWaitsForTheDeviceOrderConfirmation) {
  HomeFixture f;
  FakeLivePreview preview;
  // A refusal must leave the live tab selected, since the tab index may change only after the
  // answer. The same call with a yes then goes through, so the refusal leaves nothing blocked.
  preview.confirm = false;
  core::Locator::global().putRef<ILivePreviewControl>(preview);
  f.settle();
  testsupport::awaitTaskVoid(f.logic().updateCurrPage(kAddDeviceTab));
  EXPECT_EQ(f.logic().state().barCurrentIndex.value(), kLiveTab);
  preview.confirm = true;
  testsupport::awaitTaskVoid(f.logic().updateCurrPage(kAddDeviceTab));
  EXPECT_EQ(f.logic().state().barCurrentIndex.value(), kAddDeviceTab);
}

TEST(AppHome, NotificationClickRetriesForTheLivePageTenTimes) {
  struct Case {
    int registerAfterMs;
    bool opened;
  };
  // The live page's controller appears after 1000 ms, while the retries still run, or after 1400
  // ms, when they have ended. Each case gets its own window and clock.
  for (const Case c : {Case{1000, true}, Case{1400, false}}) {
    SCOPED_TRACE(c.registerAfterMs);
    HomeFixture f;
    // The live tab's page registered its controller when the home page opened; here the
    // live page comes later.
    ASSERT_TRUE(core::Locator::global().deleteInstance<ILivePreviewControl>());
    FakeLivePreview preview;
    // Starts away from the live tab, so the check below shows that the click on the notification
    // switches to it at once, before any controller is found.
    f.logic().state().barCurrentIndex.set(kCloudPlayTab);
    // Launched and not awaited: the task waits between its tries on the fake clock, which moves
    // only when this test advances it.
    core::launch(f.logic().openLivePreviewFromNotification({"dev-1", 2}), "test");
    EXPECT_EQ(f.logic().state().barCurrentIndex.value(), kLiveTab);
    f.clock.advance(std::chrono::milliseconds(c.registerAfterMs));
    core::Locator::global().putRef<ILivePreviewControl>(preview);
    // Twelve more intervals are longer than all ten tries together. An opening that is still to
    // come would show up, and so would a second one after a success.
    f.clock.advance(AppHomeLogic::kNotificationRetry * 12);
    EXPECT_EQ(preview.opened.size(), c.opened ? 1u : 0u);
  }
  HomeFixture f;
  FakeLivePreview preview;
  core::Locator::global().putRef<ILivePreviewControl>(preview);
  testsupport::awaitTaskVoid(f.logic().openLivePreviewFromNotification({"  ", 0}));
  EXPECT_TRUE(preview.opened.empty()) << "a blank device id does nothing";
}

TEST(AppHome, TitleBarMenuWithTheBadgeAndItsDialogs) {
  HomeFixture f;
  // The badge is one value shared by the title bar button and the menu, so it is set before the
  // menu is opened.
  MainWindowServices::instance().storeBadge->appUpdateBadgeVisible().set(true);
  f.settle();
  auto* titleBar = f.page()->findChild<CustomTitleBar*>();
  ASSERT_TRUE(titleBar);
  EXPECT_TRUE(titleBar->settingsButton()->showBadge());
  click(titleBar->settingsButton());
  auto* menu = f.window->findChild<AppSetting*>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(f.root->top()->name, AppSetting::kRouteName);
  // The card is placed from the window's right edge, so its left side is the window's width less
  // the margin and the card's own width.
  EXPECT_EQ(menu->card()->geometry().topLeft(),
            QPoint(f.window->width() - AppSetting::kRight - AppSetting::cardWidth(), AppSetting::kTop));
  testsupport::grabWidgetPng(f.window.get(), QStringLiteral("title_bar_menu_badge"));
  MainWindowServices::instance().storeBadge->appUpdateBadgeVisible().set(false);
  EXPECT_FALSE(titleBar->settingsButton()->showBadge()) << "the badge leaves the button and the row together";
  AppHomeLogic::dismissPopMenu();
  f.settle();
  // The menu is a route of the root navigator, so closing it must remove both the route and its
  // widget.
  EXPECT_NE(f.root->top()->name, AppSetting::kRouteName);
  EXPECT_FALSE(f.window->findChild<AppSetting*>());

  // The sign-out confirmation.
  AppSetting::confirmSignOut();
  f.settle();
  auto* confirmation = f.window->findChild<QDialog*>(QStringLiteral("signOutConfirmation"));
  ASSERT_TRUE(confirmation);
  testsupport::grabWidgetPng(confirmation, QStringLiteral("sign_out_confirmation"));
  // Rejected, so no sign-out begins and the same window can go on to the settings dialog.
  confirmation->reject();
  f.settle();

  // The system settings dialog: 80 % x 95 % of the window, its page with a close button;
  // any other route of its navigator is a page with only a close button.
  AppSetting::showSystemSettingDialog(f.window.get());
  f.settle();
  auto* settings = f.window->findChild<QDialog*>(QStringLiteral("systemSettingsDialog"));
  ASSERT_TRUE(settings);
  // Both sides are cut down to whole pixels, not rounded: a window 1366 wide gives 1092.8 and so
  // 1092.
  EXPECT_EQ(settings->size(), QSize(int(f.window->width() * 0.8), int(f.window->height() * 0.95)));
  testsupport::grabWidgetPng(settings, QStringLiteral("system_settings_dialog"));
  auto* nested = settings->findChild<core::Navigator*>(QStringLiteral("systemSettingsNavigator"));
  ASSERT_TRUE(nested);
  // This route has no page of its own, which brings up the fallback with its close button. Popping
  // it returns to the settings page, whose own button then closes the dialog.
  nested->pushNamed(QStringLiteral("/elsewhere"));
  f.settle();
  ASSERT_TRUE(settings->findChild<WindowButton*>(QStringLiteral("closeSettingsButton")));
  (void)nested->pop();
  f.settle();
  auto* close = settings->findChild<QPushButton*>(QStringLiteral("systemSettingsClose"));
  ASSERT_TRUE(close);
  click(close);
  f.settle();
  EXPECT_FALSE(f.window->findChild<QDialog*>(QStringLiteral("systemSettingsDialog")));

  // Closing the home route clears the badge.
  f.root->pushNamed(QStringLiteral("/login"));
  // The login route is already on top, so the navigator still has a page to show while the home
  // route below it is taken out and its cleanup runs.
  f.root->removeNamed(QStringLiteral("/home"));
  f.settle();
  EXPECT_FALSE(MainWindowServices::instance().storeBadge->appUpdateBadgeVisible().value());
}

TEST(AppHome, SignOutMarksTheManualSignOutAndRestarts) {
  HomeFixture f;
  // The user service's sign-out never answers in this test, which forces the path that stops
  // waiting for it. The whole is launched and not awaited, because it goes on only as the clock is
  // moved.
  f.users->signOutHangs = true;
  core::launch(AppSetting::signOutAndRestart(), "test");
  f.settle();
  // The mark is stored under the account and must be there before the sign-out has finished, as
  // the service is still hanging here.
  EXPECT_EQ(stores::Preferences::instance().get(stores::keys::manualLogout, "ann@example.invalid"), true);
  EXPECT_TRUE(f.services.journal->called("shareSession.stopAll:设置页退出登录前:other"));
  // The two steps add up to 5 s: 3 s until the sign-out is given up, then 2 s before the restart.
  // The zero in between shows that giving up does not restart at once.
  f.clock.advance(3000ms);  // the hanging sign-out is abandoned
  EXPECT_EQ(f.restarts, 0);
  f.clock.advance(2000ms);
  f.settle();
  EXPECT_EQ(f.restarts, 1);
  f.clock.advance(1min);  // the hanging sign-out and the restart's exit delay end before the test does
}

TEST(AppHome, SignOutWithoutAUserStillStopsSharesSignsOutAndRestarts) {
  // The plain fixture signs no one in, unlike HomeFixture, so the code has no account to work
  // with.
  MainWindowFixture f;
  f.start();
  core::launch(AppSetting::signOutAndRestart(), "test");
  f.settle();
  EXPECT_TRUE(f.services.journal->called("shareSession.stopAll:设置页退出登录前:other"));
  EXPECT_TRUE(f.users->called("signOut"));
  // The mark belongs to an account, so without one no key with this prefix may appear.
  EXPECT_TRUE(stores::Preferences::instance().keysWithPrefix("tolmek_PC-RUVO_manualLogout_").empty());
  // The sign-out answers at once here, so just the 2 s before the restart are left of the 5 s in
  // the test above.
  f.clock.advance(2000ms);
  f.settle();
  EXPECT_EQ(f.restarts, 1);
  f.clock.advance(1min);  // the restart's exit delay ends before the test does
}

TEST(AppHome, AUserMoveSavesTheHomePlace) {
  HomeFixture f;
  core::KvStore& box = *shell::AppStores::settingsBox();
  // -1 stands for a place not stored yet, so the comparison below holds whether or not an earlier
  // value exists.
  const double before = box.getDouble("home_x").value_or(-1);
  f.window->move(100, 50);
  QApplication::processEvents();
  EXPECT_EQ(box.getDouble("home_x").value_or(-1), before) << "within 800 ms of the home layout";
  // Moves are ignored for a while after the home layout, as the layout itself moves the window and
  // would otherwise be saved as the user's choice. Passing that time on the fake clock makes the
  // next move count.
  f.clock.advance(shell::WindowStateManager::kIgnoreSaves);
  // Another position than before, since moving a window to where it already is sends no move event
  // and nothing would be saved.
  f.window->move(140, 60);
  QApplication::processEvents();
  EXPECT_EQ(box.getDouble("home_x"), 140.0);
  EXPECT_EQ(box.getDouble("home_y"), 60.0);
}

TEST(AppHome, MaximisedHomeHasNoCornerAreas) {
  HomeFixture f;
  auto* frame = f.page()->findChild<ResizableWindow*>();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->visibleAreaCount(), 4);
  auto* titleBar = f.page()->findChild<CustomTitleBar*>();
  // The point lies on a free part of the title bar, where a double click maximises the window. The
  // corner areas for resizing go with it, as a maximised window cannot be dragged larger.
  QTest::mouseDClick(titleBar, Qt::LeftButton, {}, QPoint(300, 20));
  f.settle();
  EXPECT_TRUE(titleBar->isMaximized());
  EXPECT_EQ(titleBar->maximizeButton()->captionIcon(), CaptionIcon::restore);
  EXPECT_EQ(frame->visibleAreaCount(), 0);
  testsupport::grabWidgetPng(f.window.get(), QStringLiteral("home_maximised"));
  // Goes back through the method instead of the mouse, and the four areas must return.
  titleBar->toggleMaximize();
  f.settle();
  EXPECT_EQ(frame->visibleAreaCount(), 4);
}

TEST(FullscreenController, FailsWithTheStandInPlayerAndUnregistersOnlyItsOwnScenes) {
  HomeFixture f;
  FullscreenController& fullscreen = FullscreenController::to();
  core::Snack::hide();  // the live page's notice that the player did not start
  const auto locale = shell::AppTranslationService::currentLocale();
  // The failure notice gets its texts when it is made, so English is needed just around the call,
  // and the old locale is back before the checks.
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  // No texture has been given to the player yet, so making the scene fails: the window must stay
  // as it was and a notice must appear.
  testsupport::awaitTaskVoid(fullscreen.enterFullscreen(0, 4));
  shell::AppTranslationService::setCurrentLocale(locale);
  EXPECT_FALSE(fullscreen.isFullscreen.value());
  EXPECT_FALSE(f.window->isFullScreen());
  EXPECT_TRUE(core::Snack::isShowing());
  // Its texts in the language in use.
  QStringList texts;
  // Reads the labels inside the notice's own frame, so the same words elsewhere in the window
  // cannot satisfy the check.
  for (auto* snack : f.window->findChildren<QFrame*>(QStringLiteral("snackMessage")))
    for (auto* label : snack->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Notice")) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("Full-screen rendering failed")) << texts.join(" | ").toStdString();
  core::Snack::hide();

  // The player hands out ids counting up from here: 7 for the first scene, 8 for the next and 9
  // for the last, which lets the list of unregistered ids show which scene was released.
  f.player->nextTexture = 7;
  testsupport::awaitTaskVoid(fullscreen.enterFullscreen(0, 4, int64_t(3)));
  EXPECT_TRUE(fullscreen.isFullscreen.value());
  EXPECT_EQ(fullscreen.textureId.value(), 7);
  testsupport::awaitTaskVoid(fullscreen.enterFullscreen(0, 4));  // again: the first scene goes
  // Entering again while already in full screen makes a new scene and must release the old one, or
  // the player would keep a scene that no one shows.
  EXPECT_EQ(f.player->unregistered, std::vector<int64_t>{7});
  EXPECT_EQ(fullscreen.textureId.value(), 8);
  testsupport::awaitTaskVoid(fullscreen.exitFullscreen());
  EXPECT_EQ(f.player->unregistered, (std::vector<int64_t>{7, 8}));

  // The last argument brings a scene the caller made. The controller shows 55 but does not own it,
  // so leaving full screen adds nothing to the two ids already released, and the player's count
  // stays at 9 for the next scene.
  testsupport::awaitTaskVoid(fullscreen.enterFullscreen(0, 4, std::nullopt, int64_t(55)));
  EXPECT_EQ(fullscreen.textureId.value(), 55);
  testsupport::awaitTaskVoid(fullscreen.exitFullscreen());
  EXPECT_EQ(f.player->unregistered.size(), 2u) << "a caller's scene stays registered";

  // Closing the controller while in full screen leaves it.
  testsupport::awaitTaskVoid(fullscreen.enterFullscreen(0, 4));
  ASSERT_TRUE(fullscreen.isFullscreen.value());
  EXPECT_TRUE(f.window->isFullScreen());
  // The controller is destroyed here, so the reference to it must not be used below; the checks go
  // to the window and the player instead.
  ASSERT_TRUE(core::Locator::global().deleteInstance<FullscreenController>({}, true));
  f.settle();
  EXPECT_FALSE(f.window->isFullScreen());
  EXPECT_EQ(f.player->unregistered.back(), 9);
}

}  // namespace home_test
}  // namespace pages

namespace pages {
namespace home_test {

TEST(AppMainLogic, PageShareApprovalBringsTheWindowBackAndOpensTheManagement) {
  HomeFixture f;
  auto tray = std::make_shared<ShowingTray>();
  // Put in place before the approval is announced, since that is when the window is asked to come
  // back.
  MainWindowServices::instance().tray = tray;
  f.player->nextTexture = 5;
  FullscreenController& fullscreen = FullscreenController::to();
  ASSERT_TRUE(testsupport::awaitTaskVoid(fullscreen.enterFullscreen(0, 1)));
  ASSERT_TRUE(fullscreen.isFullscreen.value());
  f.logic().state().barCurrentIndex.set(kCloudPlayTab);

  // One announcement has three results: the tray shows the window, full screen ends, and the
  // management opens with both the session id and the request id.
  f.services.journal->approvals.notify({"s1", "r1"});
  f.settle();
  EXPECT_EQ(tray->shown, 1);
  EXPECT_FALSE(fullscreen.isFullscreen.value());
  EXPECT_TRUE(f.services.journal->called("shareSession.manage:s1:r1"));
  // The management was given this callback for finding a session's page. Calling an empty
  // std::function would throw, so the test ends here if there is none.
  ASSERT_TRUE(f.services.journal->locate);

  // Empty until the task has ended, so the check below tells an answer of no from a task that is
  // still running.
  std::optional<bool> first;
  f.services.journal->locate("s1").then([&](bool ok) { first = ok; });
  f.settle();  // the locate waits one turn after the tab switch
  EXPECT_EQ(first, false) << "no live page yet";
  EXPECT_EQ(f.logic().state().barCurrentIndex.value(), kLiveTab);
  FakeLivePreview preview;
  core::Locator::global().putRef<ILivePreviewControl>(preview);
  std::optional<bool> located;
  // The same path with a controller registered now succeeds. The fake's list holds just s2, so the
  // first request was not kept and sent on later.
  f.services.journal->locate("s2").then([&](bool ok) { located = ok; });
  f.settle();
  EXPECT_EQ(located, true);
  EXPECT_EQ(preview.located, std::vector<std::string>{"s2"});
}

}  // namespace home_test
}  // namespace pages

#include "pages/services/texture_source.h"

using namespace std::chrono_literals;

namespace pages {
namespace home_test {

// The home page shows the full-screen view in place of its layout; a double tap on the
// picture brings the layout back.
TEST(FullscreenView, ShowsTheTextureOverTheHomePage) {
  // Made for texture 7, the id the player is told to hand out below, so the view has a picture to
  // draw.
  testing::GradientTextures textures(7);
  setAppTextureSource(&textures);
  {
    // The inner block ends the window before the texture source is cleared and destroyed, so no
    // repaint can ask for a picture that is gone.
    HomeFixture f;
    f.player->nextTexture = 7;
    ASSERT_TRUE(testsupport::awaitTaskVoid(FullscreenController::to().enterFullscreen(0, 1)));
    f.settle();
    auto* view = f.page()->findChild<QWidget*>(QStringLiteral("fullscreenTexture"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    f.window->resize(1280, 720);
    f.settle();
    testsupport::grabWidgetPng(f.window.get(), QStringLiteral("fullscreen_view"));
    // Worked out after the resize, as the middle of the old size could lie elsewhere on the
    // picture.
    const QPoint centre(f.window->width() / 2, f.window->height() / 2);
    // Sent to the native window, not to the view, so Qt itself picks the widget under the point.
    // This shows that the full-screen view really lies on top there.
    QTest::mouseClick(f.window->windowHandle(), Qt::LeftButton, {}, centre);
    QTest::mouseClick(f.window->windowHandle(), Qt::LeftButton, {}, centre);
    f.settle();
    EXPECT_FALSE(FullscreenController::to().isFullscreen.value());
    // The view is hidden and not destroyed on the way out, so the pointer found earlier can still
    // be asked.
    EXPECT_FALSE(view->isVisible()) << "the layout is back";
  }
  setAppTextureSource(nullptr);
}

}  // namespace home_test
}  // namespace pages
