// The extension window's toolbars and views over its page state, the state bridged to
// a fake main end on loopback.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QTcpServer>
#include <QTest>
#include <QToolTip>
#include <memory>
#include <vector>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "shell/brand/app_theme_controller.h"
#include "engine/texture_registrar.h"
#include "page_test_parts.h"
#include "link_test_peer.h"
#include "live_extension/page/extension_batch_toolbar.h"
#include "live_extension/page/extension_cell_overlays.h"
#include "live_extension/page/extension_retry_buttons.h"
#include "live_extension/page/extension_layout_toolbar.h"
#include "live_extension/page/extension_overlay_sizes.h"
#include "live_extension/page/extension_page_share.h"
#include "live_extension/page/extension_transport_indicator.h"
#include "live_extension/page/extension_window_views.h"
#include "live_extension/page/live_extension_grid_binding.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "pages/app_video_preview/standins/page_share_dialogs.h"
#include "pages/app_video_preview/views/ptz/joystick_widget.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widget_grab.h"
#include "widgets/controls/app_layout_switcher.h"
#include "widgets/controls/toolbar_icon_button.h"
#include "widgets/controls/toolbar_look.h"

using namespace live_extension;
using namespace linktest;

namespace {

// Window 1 (base 64) in English, its bridge to a fake main end.
struct ViewsFixture : ::testing::Test, PageTestParts {
  // The page keeps a raw pointer to the fixture's bridge, so it lives in a unique_ptr that
  // TearDown can empty before the bridge is closed.
  std::unique_ptr<LiveExtensionWindowPageState> page;
  // Read while the fixture is constructed, which gtest does before SetUp, so it holds the locale
  // from before the switch to English.
  std::optional<shell::UiLocale> previousLocale = shell::AppTranslationService::currentLocale();

  // Builds the page but leaves it unconnected. Tests that look only at mirrored state write to its
  // fields directly; tests that expect commands call initialize() first.
  void SetUp() override {
    shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
    // Port 0 lets the system pick a free port. The server must listen before the next line,
    // because serverPort() is 0 until then.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bridge.setLaunchArgs({server.serverPort(), "t", 1});
    ExtensionPageNeeds needs;
    needs.bridge = &bridge;
    needs.window = &window;
    needs.snack = [this](const QString& text) { snacks.push_back(text); };
    // Closing the page must not end the test process, so this callback does nothing.
    needs.closeProcess = [] {};
    needs.connectScene = [](QString, int64_t) -> QCoro::Task<void> { co_return; };
    page = std::make_unique<LiveExtensionWindowPageState>(1, std::move(needs));
  }

  // Undoes SetUp in reverse: the page goes first because it uses the bridge, then the bridge is
  // closed and awaited, and the locale is put back last so that later tests in the process do not
  // inherit English.
  void TearDown() override {
    page.reset();
    (void)testsupport::awaitTaskVoid(bridge.closeChildBridge());
    shell::AppTranslationService::setCurrentLocale(previousLocale);
  }

  // Follows the order of a real start: the bridge connects, the fake main end accepts its hello,
  // and then "initialize" is written to that connection. The wait is needed because the message
  // crosses a socket and is handled in the event loop. An ASSERT that fails here leaves this
  // helper, not the test that called it.
  void initialize() {
    ASSERT_TRUE(testsupport::awaitTaskVoid(page->startControlBridge()));
    ASSERT_TRUE(acceptBridgeHello(server, main));
    // Base 64 means that local cell 0 carries the global number 65. The layout 11 and base 64
    // given here are also what the page share test expects back in the share's source.
    writeLine(*main, R"({"type":"initialize","windowId":1,"basePosition":64,"layoutType":11,"page":0,)"
                     R"("pipeName":"preview.renderpipe.7","sceneTextureId":40})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bridgeReady(); }, 5000));
  }

  std::optional<Json> answerNext(const Json& reply) { return answerNextCommand(*main, reply); }

  // The next action's name ("command" "action"), answered with success.
  std::string nextAction(const Json& reply = {{"success", true}}) {
    const auto command = answerNext(reply);
    // No command within the wait, or a command of another kind, gives "(none)", so the caller's
    // comparison fails with a readable name instead of reading an empty optional. The reply has
    // been sent by then in either case where a command came.
    if (!command || (*command)["command"] != "action") return "(none)";
    return (*command)["arguments"]["action"].get<std::string>();
  }

  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  void setCells(Json cells) {
    page->applySnapshot({{"cells", std::move(cells)}});
  }
};

// Looks the widget up by its object name through the whole tree below root. The result is null
// when no widget has that name or when it is not a T, which is how the tests prove that a button
// is absent.
template <typename T = QWidget>
T* child(QWidget* root, const char* name) {
  return root->findChild<T*>(QString::fromLatin1(name));
}

// A button has no selected flag to read here, so its foreground is compared with that of the
// selected, untinted toolbar look. The look is asked for at each call, so the helper holds no
// colour of its own.
bool selected(widgets::ToolbarIconButton* button) {
  return button->look().foreground == widgets::toolbarLook(true, widgets::ToolbarTint::none).foreground;
}

}  // namespace

// Walks through the toolbar in one sequence, where each step starts from the state the step before
// it left. The batch buttons send actions to the main window, while the number and name switches
// are checked on the page's own fields.
TEST_F(ViewsFixture, BatchToolbarFollowsItsFieldsAndSendsTheBatchActions) {
  initialize();
  ExtensionBatchToolbar bar(*page, [this](const QString& text) { snacks.push_back(text); });
  bar.resize(900, 44);
  bar.show();
  auto* pause = child<widgets::ToolbarIconButton>(&bar, "extensionPauseAll");
  auto* index = child<widgets::ToolbarIconButton>(&bar, "extensionIndexSwitch");
  auto* mode = child<widgets::ToolbarIconButton>(&bar, "extensionIndexMode");
  auto* title = child<widgets::ToolbarIconButton>(&bar, "extensionTitleSwitch");
  ASSERT_TRUE(pause && index && mode && title);
  EXPECT_EQ(pause->toolTip(), shell::trKey("暂停全部"));
  EXPECT_EQ(mode->toolTip(), shell::trKey("切换画面序号显示模式") + ": " + shell::trKey("全局"));
  testsupport::grabWidgetPng(&bar, "batch_toolbar_numbers_on_global");

  // Null names and numbers count as shown.
  page->showTitle.set(std::nullopt);
  page->showIndex.set(std::nullopt);
  EXPECT_EQ(title->toolTip(), shell::trKey("隐藏设备名称"));
  EXPECT_TRUE(selected(title));
  EXPECT_EQ(index->toolTip(), shell::trKey("隐藏画面序号"));
  EXPECT_TRUE(selected(index));

  child<QAbstractButton>(&bar, "extensionStopAll")->click();
  EXPECT_EQ(nextAction(), "stopAll");
  // Stopping and pausing share the one allPaused flag, so the pause button offers to resume after
  // a stop as well. Its next click therefore sends "playAll" and not "pauseAll".
  EXPECT_EQ(pause->toolTip(), shell::trKey("继续播放"));
  pause->click();
  EXPECT_EQ(nextAction(), "playAll") << "resuming after a stop plays";
  EXPECT_EQ(pause->toolTip(), shell::trKey("暂停全部"));
  pause->click();
  EXPECT_EQ(nextAction(), "pauseAll");
  // The cells are paused at this point, so this also shows that the play button clears allPaused
  // and not just the resuming pause button.
  child<QAbstractButton>(&bar, "extensionPlayAll")->click();
  EXPECT_EQ(nextAction(), "playAll");
  EXPECT_FALSE(page->allPaused.value());

  // Numbers off: no divider and no menu; on again with the mode chosen last.
  QMenu* menu = bar.openIndexModeMenu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->activeAction(), menu->actions()[1]) << "global is marked";
  EXPECT_TRUE(menu->actions()[1]->isChecked());
  // Action 0 is the local mode and action 1 the global one. Triggering the action directly stands
  // for the user's choice, without the menu having to be clicked.
  menu->actions()[0]->trigger();
  EXPECT_FALSE(page->showGlobalIndex.value());
  EXPECT_EQ(page->showLocalIndex.value(), true);
  EXPECT_EQ(mode->toolTip(), shell::trKey("切换画面序号显示模式") + ": " + shell::trKey("局部"));
  testsupport::grabWidgetPng(&bar, "batch_toolbar_numbers_on_local");
  index->click();
  EXPECT_FALSE(mode->isVisible());
  EXPECT_EQ(index->toolTip(), shell::trKey("显示画面序号"));
  // Hiding the numbers clears showLocalIndex although local is the chosen mode. The choice has to
  // be remembered apart from it, or the next click on the switch could not bring local numbers
  // back.
  EXPECT_EQ(page->showLocalIndex.value(), false);
  testsupport::grabWidgetPng(&bar, "batch_toolbar_numbers_off");
  index->click();
  EXPECT_TRUE(mode->isVisible());
  EXPECT_EQ(page->showLocalIndex.value(), true) << "the local mode chosen before";
  title->click();
  EXPECT_EQ(page->showTitle.value(), false);
  EXPECT_EQ(title->toolTip(), shell::trKey("显示设备名称"));
}

// The main window's error text reaches the user word for word, with no translation or general
// message in its place.
TEST_F(ViewsFixture, ARefusedBatchOrSaveActionShowsTheMainWindowsErrorText) {
  initialize();
  ExtensionBatchToolbar bar(*page, [this](const QString& text) { snacks.push_back(text); });
  child<QAbstractButton>(&bar, "extensionStopAll")->click();
  EXPECT_EQ(nextAction({{"success", false}, {"error", "unsupported action: stopAll"}}), "stopAll");
  // The refusal travels back over the socket and resumes the waiting coroutine from the event
  // loop, so the snack cannot be checked right after the answer is written.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks.empty(); }, 5000));
  EXPECT_EQ(snacks, std::vector<QString>{"unsupported action: stopAll"});
  EXPECT_TRUE(page->allPaused.value()) << "the toolbar keeps what it set";
}

// The share button's road: the main window creates the share; the invite-code dialog of a
// private share is handed the reply's code as this window's page (the share service of a
// window process knows no share, so a summary without its source shows no code).
TEST_F(ViewsFixture, APrivateSharesCodeGoesToTheInviteDialogAsThisWindowsPage) {
  initialize();
  // Replaces the real dialogs with ones that finish at once and record what they were given. The
  // create dialog answers with default options, not with an empty optional, so the flow goes on to
  // its command without a user.
  struct RecordingDialogs final : pages::PageShareDialogs {
    QCoro::Task<std::optional<pages::PageShareCreateOptions>> showPageShareCreateDialog(QWidget*, QString title) override {
      titles.push_back(title);
      co_return pages::PageShareCreateOptions{};
    }
    QCoro::Task<void> showPageShareInviteCodeDialog(QWidget*, pages::PageShareSessionSummary session) override {
      invites.push_back(session);
      co_return;
    }
    QCoro::Task<void> showPageShareManagementDialog(QWidget*, std::function<QCoro::Task<bool>(std::string)>) override {
      co_return;
    }
    std::vector<QString> titles;
    std::vector<pages::PageShareSessionSummary> invites;
  } dialogs;
  QWidget context;
  bool done = false;
  // The coroutine holds references to the page, the context widget and the dialogs, all of which
  // are owned by the test. The wait for done below makes sure that it has finished before these
  // locals go out of scope.
  createExtensionPageShare(*page, &context, dialogs, [this](const QString& text) { snacks.push_back(text); })
      .then([&done] { done = true; });
  ASSERT_EQ(nextAction({{"success", true}, {"sessionId", "s1"}, {"inviteCode", "code-1"}}), "createPageShare");
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  ASSERT_EQ(dialogs.invites.size(), 1u);
  const pages::PageShareSessionSummary& shown = dialogs.invites.front();
  EXPECT_EQ(shown.sessionId, "s1");
  EXPECT_EQ(shown.inviteCode, std::optional<std::string>("code-1"));
  // The reply carries only the session id and the code. The source is put together on this side
  // from the window's own state: id 1, base 64 and layout 11, as initialize() set them.
  EXPECT_EQ(shown.source.type, pages::PageShareSourceType::extensionWindow);
  EXPECT_EQ(shown.source.sourceWindowId, 1);
  EXPECT_EQ(shown.source.basePosition, 64);
  EXPECT_EQ(shown.source.layoutType, 11);
  EXPECT_EQ(snacks, std::vector<QString>{shell::trKey("分享已创建")});
}

// Needs no main end: the counter and the buttons are worked out from the mirrored layout and page
// and from the grid's page count.
TEST_F(ViewsFixture, PageCounterAndItsButtonsFollowTheLayoutAndPage) {
  // Declared first so that it is destroyed last. A Qt parent deletes the children it still has,
  // and the toolbar is a child on the stack, so it must have left the host before the host goes.
  QWidget host;
  LiveExtensionGridBinding grid(*page, nullptr, &host);
  ExtensionLayoutToolbarNeeds needs;
  // Captures the grid by reference, which holds because the grid is declared before the toolbar
  // and so outlives it.
  needs.pageCount = [&] { return grid.grid()->getTotalPages(); };
  ExtensionLayoutToolbar bar(*page, std::move(needs), &host);
  struct Row {
    int layout, page;
    const char* counter;
    bool previous, next;
  };
  // The page is zero-based and the counter one-based. The total is 64 cells divided by the cells
  // of a page, rounded up: layout 2 has six cells, so 64 / 6 gives ten full pages and one of four
  // cells, 11 in all. Page 10 then reads "11 / 11" and has no next page. Layout 11 holds all 64
  // cells on one page, so both buttons are off.
  const Row rows[] = {
      {0, 0, "1 / 64", false, true},  {1, 0, "1 / 16", false, true}, {2, 10, "11 / 11", true, false},
      {3, 3, "4 / 8", true, true},    {4, 7, "8 / 8", true, false},  {5, 0, "1 / 7", false, true},
      {6, 0, "1 / 5", false, true},   {7, 1, "2 / 4", true, true},   {8, 2, "3 / 3", true, false},
      {9, 0, "1 / 2", false, true},   {10, 1, "2 / 2", true, false}, {11, 0, "1 / 1", false, false},
  };
  for (const Row& row : rows) {
    page->layoutType.set(row.layout);
    page->currentPage.set(row.page);
    settle();
    SCOPED_TRACE(row.layout);
    EXPECT_EQ(bar.pageCounterText(), QString::fromLatin1(row.counter));
    EXPECT_EQ(child<QAbstractButton>(&bar, "extensionPreviousPage")->isEnabled(), row.previous);
    EXPECT_EQ(child<QAbstractButton>(&bar, "extensionNextPage")->isEnabled(), row.next);
  }
}

// Checks both directions: clicks become commands to the main window or calls of the given
// callbacks, and changes of the page state show on the buttons.
TEST_F(ViewsFixture, LayoutToolbarSendsItsCommandsAndShowsWhatTheStateSays) {
  initialize();
  ExtensionLayoutToolbarNeeds needs;
  // With four pages and page 1 shown, there are pages on both sides, so the next button is enabled
  // for the two presses below.
  needs.pageCount = [] { return 4; };
  needs.enablePageShare = true;
  int shares = 0;
  needs.createPageShare = [&] { ++shares; };
  ExtensionLayoutToolbar bar(*page, std::move(needs));
  bar.resize(1400, 48);
  bar.show();
  page->layoutType.set(7);
  page->currentPage.set(1);
  // Maps a layout type to its shared pages. Page 1 of layout 7 is shared, so the 4 x 4 button gets
  // the dot.
  page->sharedPagesByLayout.set({{7, {1}}});
  settle();
  auto* switcher = child<widgets::AppLayoutSwitcher>(&bar, "extensionLayoutSwitcher");
  ASSERT_TRUE(switcher);
  EXPECT_TRUE(switcher->buttonFor(widgets::LayoutMode::grid4x4)->hasDot()) << "the shared page's layout";
  switcher->buttonFor(widgets::LayoutMode::grid2x2)->click();
  auto command = answerNext({{"success", true}});
  ASSERT_TRUE(command);
  // Layout, page and sub-window changes have command names of their own, while saving the
  // positions further down travels as an "action" with its name in the arguments.
  EXPECT_EQ((*command)["command"], "layout");
  EXPECT_EQ((*command)["arguments"]["layoutType"], 1);

  // Two presses before the reply ask for the same next page.
  child<QAbstractButton>(&bar, "extensionNextPage")->click();
  child<QAbstractButton>(&bar, "extensionNextPage")->click();
  // The target is the mirrored page plus one, 1 + 1 = 2. A click does not move the mirror by
  // itself, so the second press asks for page 2 again and not for page 3.
  for (int k = 0; k < 2; ++k) {
    command = answerNext({{"success", true}});
    ASSERT_TRUE(command);
    EXPECT_EQ((*command)["command"], "page");
    EXPECT_EQ((*command)["arguments"]["page"], 2);
  }

  child<QAbstractButton>(&bar, "extensionOpenSubWindow")->click();
  // A refusal without an error text makes the window show its own translated message. The toolbar
  // was given no snack callback here, so the message comes through the one the page was built
  // with.
  command = answerNext({{"success", false}});
  ASSERT_TRUE(command);
  EXPECT_EQ((*command)["command"], "openSubWindow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks.empty(); }, 5000));
  EXPECT_EQ(snacks, std::vector<QString>{shell::trKey("子渲染窗口开启失败")});

  child<QAbstractButton>(&bar, "extensionSavePositions")->click();
  EXPECT_EQ(nextAction(), "savePositions");
  child<QAbstractButton>(&bar, "extensionShareCurrentPage")->click();
  // The share button runs the callback and leaves the share itself to it, which is why a plain
  // counter is enough here.
  EXPECT_EQ(shares, 1);
  EXPECT_EQ(child(&bar, "extensionShareCurrentPage")->toolTip(), shell::trKey("分享当前页"));
  page->currentPageSharing.set(true);
  settle();
  EXPECT_EQ(child(&bar, "extensionShareCurrentPage")->toolTip(), shell::trKey("当前页分享中"));

  // Detecting is the state's initial value and nothing has named a transport yet, so the sign
  // still reads as loading.
  EXPECT_EQ(child(&bar, "extensionTextureTransport")->toolTip(), shell::trKey("加载中"));
  testsupport::grabWidgetPng(&bar, "layout_toolbar_page_share_detecting");
  page->textureTransport.set(LiveExtensionTextureTransport::pixelCopy);
  settle();
  EXPECT_EQ(child(&bar, "extensionTextureTransport")->toolTip(), shell::trKey("复制纹理数据"));
  // The sign must tell screen readers the same text as its tooltip, so both are checked after the
  // change.
  EXPECT_EQ(child(&bar, "extensionTextureTransport")->accessibleName(), shell::trKey("复制纹理数据"));

  child<QAbstractButton>(&bar, "extensionVideoUiVisibility")->click();
  EXPECT_FALSE(page->showSubWidgets.value());
}

// With default needs the page share is off, and the button is not created at all. A hidden button
// would still be found by name and fail this check.
TEST_F(ViewsFixture, WithoutTheBrandsPageShareTheButtonIsAbsent) {
  ExtensionLayoutToolbar bar(*page, {});
  EXPECT_FALSE(child(&bar, "extensionShareCurrentPage"));
  EXPECT_TRUE(child(&bar, "extensionVideoUiVisibility"));
}

// The delay runs on the fixture's fake clock, so the border can be tested exactly: still pending
// after 299 ms, no longer pending one millisecond later.
TEST_F(ViewsFixture, TheHelpSignOpensItsTooltipAfter300Ms) {
  ExtensionLayoutToolbar bar(*page, {});
  bar.resize(1200, 48);
  bar.show();
  auto* help = child<DelayedHelpSign>(&bar, "subRenderWindowHelp");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->helpText(), shell::trKey("子渲染窗口基于当前布局创建独立画面显示窗口，可用于投屏或多显示器查看；") +
                                  shell::trKey("它不会增加直播格子容量，直播、布局和翻页仍由当前窗口控制，关闭当前窗口时会一并关闭。"));
  // The events are sent straight to the sign, so the test does not depend on where the real
  // pointer is.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(help, &enter);
  clock.advance(std::chrono::milliseconds(299));
  EXPECT_TRUE(help->tooltipPending());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(help->tooltipPending());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(help, &enter);
  QApplication::sendEvent(help, &leave);
  clock.advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(help->tooltipPending()) << "leaving cancels it";
}

// Runs without the fixture, so it sets and restores the locale itself. The tables need no page
// state, since each function takes its input as an argument.
TEST(ExtensionViewTables, TransportLooksAndSizesByCellCount) {
  const std::optional<shell::UiLocale> previous = shell::AppTranslationService::currentLocale();
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  EXPECT_EQ(textureTransportText(LiveExtensionTextureTransport::detecting), shell::trKey("加载中"));
  EXPECT_EQ(textureTransportText(LiveExtensionTextureTransport::d3d11Shared), shell::trKey("D3D11共享纹理"));
  EXPECT_EQ(textureTransportText(LiveExtensionTextureTransport::iosurfaceShared), "IOSurface");
  EXPECT_EQ(textureTransportText(LiveExtensionTextureTransport::pixelCopy), shell::trKey("复制纹理数据"));
  EXPECT_EQ(textureTransportLook(LiveExtensionTextureTransport::detecting).colour, TransportColour::muted);
  EXPECT_EQ(textureTransportLook(LiveExtensionTextureTransport::memfdShared).colour, TransportColour::primary);
  EXPECT_EQ(textureTransportLook(LiveExtensionTextureTransport::pixelCopy).colour, TransportColour::accent);
  EXPECT_EQ(waitingStatusText("waking"), shell::trKey("正在唤醒设备..."));
  EXPECT_EQ(waitingStatusText("connecting"), shell::trKey("正在连接设备..."));
  // A reason the function does not know falls back to the connecting text, so a waiting cell is
  // not left without a status.
  EXPECT_EQ(waitingStatusText("other"), shell::trKey("正在连接设备..."));
  // The arguments are the window, the layout type and the zero-based page: 2, 7 and 1 give window
  // 2, "4x4" and page 2.
  EXPECT_EQ(extensionPageShareTitle(2, 7, 1), shell::trKey("扩展窗口") + " 2 - 4x4 - " + shell::trKey("Page") + " 2");
  shell::AppTranslationService::setCurrentLocale(previous);

  struct TagRow {
    int cells, font, x, y;
  };
  // The rows sit on both ends of each size band: 1 to 4, 5 to 16, 17 to 36 and 37 to 64 cells. A
  // border moved by one cell fails here.
  for (const TagRow& row : {TagRow{1, 14, 6, 2}, {4, 14, 6, 2}, {5, 11, 6, 2}, {16, 11, 6, 2}, {17, 9, 6, 2},
                            {36, 9, 6, 2}, {37, 8, 3, 1}, {64, 8, 3, 1}}) {
    const GlobalIndexTagLook look = globalIndexTagLook(row.cells);
    EXPECT_EQ(std::tuple(look.fontSize, look.paddingX, look.paddingY), std::tuple(row.font, row.x, row.y)) << row.cells;
  }
  struct WaitingRow {
    int cells;
    WaitingCellLook look;
  };
  // The waiting look has its own bands, 1 to 24, 25 to 48 and 49 to 64 cells, which differ from
  // those of the number tags.
  for (const WaitingRow& row : {WaitingRow{1, {12, 8, 22, 8, 180, 5}}, {24, {12, 8, 22, 8, 180, 5}},
                                {25, {10, 4, 16, 5, 120, 3}}, {48, {10, 4, 16, 5, 120, 3}}, {49, {9, 2, 13, 3, 96, 2}},
                                {64, {9, 2, 13, 3, 96, 2}}}) {
    const WaitingCellLook look = waitingCellLook(row.cells);
    EXPECT_EQ(std::tuple(look.fontSize, look.padding, look.ringSize, look.gapAfterRing, look.titleMaxWidth, look.gapAfterTitle),
              std::tuple(row.look.fontSize, row.look.padding, row.look.ringSize, row.look.gapAfterRing,
                         row.look.titleMaxWidth, row.look.gapAfterTitle))
        << row.cells;
  }
  // The values are written as alpha, red, green, blue; the leading FF makes both colours fully
  // opaque.
  EXPECT_EQ(crossWindowDropColour(true).rgba(), 0xFF35C56Fu);
  EXPECT_EQ(crossWindowDropColour(false).rgba(), 0xFFE34D59u);
}

// The three overlays are asked for their cells directly and the surface is never shown, so the
// test checks which cells they choose and not how they paint them.
TEST_F(ViewsFixture, GlobalTagsWaitingCellsAndDropFramesCoverOnlyTheCellsOfThePage) {
  QWidget surface;
  surface.resize(1600, 900);
  GlobalIndexOverlay tags(*page, &surface);
  WaitingOverlay waiting(*page, &surface);
  CrossWindowDropOverlay drop(*page, &surface);
  // Rebuilds the numbers a user would read: base position plus local index plus one, so 64 + 0 + 1
  // = 65 for the first cell. A local index of -1 marks a place on the page that lies beyond the
  // window's 64 cells and gets no number.
  const auto numbers = [&] {
    std::vector<int> shown;
    if (!tags.active()) return shown;
    for (const auto& cell : tags.pageCells())
      if (cell.localIndex >= 0) shown.push_back(page->basePosition.value() + cell.localIndex + 1);
    return shown;
  };
  page->applySnapshot({{"basePosition", 64}, {"layoutType", 1}, {"page", 0}});
  EXPECT_EQ(numbers(), (std::vector<int>{65, 66, 67, 68}));
  page->currentPage.set(1);
  // Page 1 of a layout with four cells starts at local 4, and 64 + 4 + 1 = 69.
  EXPECT_EQ(numbers(), (std::vector<int>{69, 70, 71, 72}));
  page->setGlobalIndexMode(false);
  EXPECT_TRUE(numbers().empty()) << "local numbers are the grid's";
  page->setGlobalIndexMode(true);
  page->setIndexVisibility(false);
  EXPECT_TRUE(numbers().empty());
  page->setIndexVisibility(true);

  // Layout 6 on page 10: locals 60 to 65, only four of them cells of the window.
  page->applySnapshot({{"layoutType", 2}, {"page", 10},
                       {"cells", Json::array({})}});
  // The snapshot named no base position, and the earlier 64 still counts: a key that is left out
  // keeps its value. Locals 60 to 63 give 125 to 128, while 64 and 65 are past the last cell.
  EXPECT_EQ(numbers(), (std::vector<int>{125, 126, 127, 128}));
  page->waitingReasons.set({{61, "waking"}, {63, "connecting"}, {3, "waking"}});
  // Cell 3 waits too, but it belongs to page 0 of this layout, so it is left out.
  EXPECT_EQ(waiting.waitingCells(), (std::vector<int>{61, 63}));
  page->showSubWidgets.set(false);
  EXPECT_TRUE(waiting.waitingCells().empty()) << "the video UI is off";
  page->showSubWidgets.set(true);

  // The drop frame: green on a free cell, red on a taken one, none off the page.
  page->crossWindowDragActive.set(true);
  page->crossWindowDragHoveredLocalIndex.set(62);
  ASSERT_TRUE(drop.frame());
  EXPECT_TRUE(drop.frame()->second);
  // The list covers all 64 cells, with -1 for no stream. The texture at 62 alone turns that cell
  // from free to taken.
  std::vector<int64_t> textures(64, -1);
  textures[62] = 900;
  page->textureIds.set(textures);
  EXPECT_FALSE(drop.frame()->second);
  // Local 5 is a free cell, but page 10 does not show it, so there is no rectangle to frame.
  page->crossWindowDragHoveredLocalIndex.set(5);
  EXPECT_FALSE(drop.frame());
}

TEST_F(ViewsFixture, AReconnectingCellOfThePageOffersItsRetryWhichAsksTheMainWindow) {
  initialize();
  QWidget surface;
  surface.resize(1600, 900);
  surface.setStyleSheet("background: #20252b;");
  WaitingOverlay waiting(*page, &surface);
  ExtensionRetryButtons retries(*page, &surface);
  Json cells = Json::array();
  // Eight cells fill two pages of the 2 x 2 layout. Cell 1 lies on page 0 and cell 6 on page 1, so
  // one of the two reconnecting cells is out of sight at first.
  for (int i = 0; i < 8; ++i) cells.push_back(Json{{"textureId", -1}});
  const Json reconnecting{{"textureId", -31}, {"deviceId", "cam-3"}, {"title", "Garden"}, {"waiting", true},
                          {"waitingReason", "connecting"}, {"reconnecting", true}};
  cells[1] = reconnecting;
  cells[6] = reconnecting;
  // An NVR channel that waits for its device is no reconnect: it offers no retry.
  cells[2] = Json{{"textureId", -1}, {"deviceId", "nvr"}, {"waiting", true}, {"waitingReason", "waking"}};
  page->applySnapshot({{"layoutType", 1}, {"page", 0}, {"cells", cells}});
  EXPECT_EQ(page->reconnectingCells.value(), (std::set<int>{1, 6}));
  // Waiting is wider than reconnecting: cells 1, 2 and 6 all have a reason, but cell 2 is missing
  // from the reconnecting set.
  EXPECT_EQ(page->waitingReasons.value().size(), 3u);
  auto shown = retries.buttons();
  ASSERT_EQ(shown.size(), 1u) << "only the cell on the page shown";
  ASSERT_TRUE(shown.contains(1));
  EXPECT_EQ(shown.at(1)->text(), shell::trKey("重试"));
  // Cell 1 of the 2 x 2 page is its top right quarter.
  EXPECT_TRUE(QRect(800, 0, 800, 450).contains(shown.at(1)->geometry()));
  surface.show();
  settle();
  testsupport::grabWidgetPng(&surface, "extension_reconnecting_cell");

  shown.at(1)->click();
  const auto command = answerNext({{"success", true}});
  ASSERT_TRUE(command);
  // The command names the cell by its local index in the window, not by its place on the page.
  EXPECT_EQ((*command)["arguments"], (Json{{"action", "retryReconnect"}, {"data", {{"localIndex", 1}}}}));

  page->currentPage.set(1);
  EXPECT_EQ(retries.buttons().size(), 1u);
  EXPECT_TRUE(retries.buttons().contains(6));
  page->showSubWidgets.set(false);
  EXPECT_TRUE(retries.buttons().empty()) << "the video UI is off";
  page->showSubWidgets.set(true);
  // A cell with a picture and no waiting fields leaves the reconnecting set with the next
  // snapshot, which takes its button away.
  cells[6] = Json{{"textureId", 32}, {"deviceId", "cam-3"}};
  page->applySnapshot({{"cells", cells}});
  EXPECT_TRUE(retries.buttons().empty()) << "the picture is back";
  page->retryReconnect(6);
  // A command sent by mistake would need a moment to cross the loopback socket, so the check waits
  // briefly before it looks for one.
  QTest::qWait(20);
  EXPECT_FALSE(main->canReadLine()) << "a cell that no longer reconnects sends nothing";
}

// The pad depends on the hovered cell's abilities, the layout and the room in the cell. The
// ability arrays are plain fields that announce no change, so the test moves the pointer after
// each change to have the pad worked out again.
TEST_F(ViewsFixture, APtzPadShowsOnTheHoveredCellThatCanMoveBySizeTable) {
  QWidget surface;
  surface.resize(1600, 900);
  std::vector<bool> held;
  PtzPadOverlay overlay(*page, &surface, [&](bool on) { held.push_back(on); });
  surface.show();
  page->showPtzOverlayJoystick.set(true);
  page->cellPtzHorizontal[0] = true;  // pan only
  page->cellPtzHorizontal[5] = true;
  page->cellPtzVertical[5] = true;
  page->layoutType.set(0);
  overlay.trackPointer(QPointF(800, 450));
  EXPECT_EQ(page->hoveredPtzLocalIndex.value(), 0);
  ASSERT_TRUE(overlay.pad());
  // The pad is 104 square, 8 from the right edge and 52 above the bottom, which puts its corner at
  // (1488, 744).
  EXPECT_EQ(overlay.pad()->geometry(), QRect(1600 - 8 - 104, 900 - 52 - 104, 104, 104));
  // The flags of the cell pass into the pad one by one: cell 0 can pan but not tilt.
  EXPECT_TRUE(overlay.pad()->config().isSupportHorizontal);
  EXPECT_FALSE(overlay.pad()->config().isSupportVertical);

  // A 4 × 4 page: cell 5 is 400 × 225, its pad 52 wide, 4 from the right, 46 up.
  page->layoutType.set(7);
  // With cells of 400 × 225, the point (500, 300) is in column 1 and row 1, so the cell is 1 × 4 +
  // 1 = 5.
  overlay.trackPointer(QPointF(500, 300));
  EXPECT_EQ(page->hoveredPtzLocalIndex.value(), 5);
  ASSERT_TRUE(overlay.pad());
  EXPECT_EQ(overlay.pad()->geometry(), QRect(800 - 4 - 52, 450 - 46 - 52, 52, 52));
  overlay.trackPointer(QPointF(1500, 850));  // a cell that cannot move
  EXPECT_EQ(page->hoveredPtzLocalIndex.value(), -1);
  EXPECT_FALSE(overlay.pad());

  // A cell 60 high in 4 × 4 leaves no room (60 − 46 − 4 = 10 < 24).
  surface.resize(426, 240);
  // 426 × 240 makes cells of 106.5 × 60, so this point is again in cell 5. The cell still counts
  // as hovered, as it can move; just the pad is left out.
  overlay.trackPointer(QPointF(110, 70));
  EXPECT_EQ(page->hoveredPtzLocalIndex.value(), 5);
  EXPECT_FALSE(overlay.pad());

  // 5 × 5 never shows pads.
  surface.resize(1600, 900);
  page->layoutType.set(8);
  // Both points lie in cell 0, which can pan. The layout is therefore what keeps the pad away, not
  // the cell.
  overlay.trackPointer(QPointF(10, 10));
  overlay.trackPointer(QPointF(100, 100));
  EXPECT_FALSE(overlay.pad());
}

// A single tap can be told from the first half of a double tap only once the double-click time has
// passed. The taps are timed on the fake clock, while the fade and the leaving are waited for in
// the event loop.
TEST_F(ViewsFixture, TheFullscreenCloseStripFadesWithEachTapAndADoubleTapLeaves) {
  ExtensionFullscreenView view(*page, nullptr);
  view.resize(1280, 720);
  view.show();
  // The test does not enter full screen through the page, so the mirrored flag and the fake window
  // are both set by hand. Leaving must then clear both.
  page->isWindowFullscreen.set(true);
  window.fullScreen = true;
  FullscreenCloseStrip* strip = view.closeStrip();
  EXPECT_TRUE(strip->shownNow());
  // The button is 62 wide and centred in the 1280 wide view, so it starts at 640 - 31, 16 below
  // the top.
  EXPECT_EQ(strip->button()->geometry(), QRect(640 - 31, 16, 62, 62));
  EXPECT_EQ(strip->button()->toolTip(), shell::trKey("退出全屏"));
  testsupport::grabWidgetPng(&view, "fullscreen_with_close_strip");
  QTest::mouseClick(view.tapLayer(), Qt::LeftButton, {}, QPoint(640, 500));
  EXPECT_TRUE(strip->shownNow()) << "a tap waits out the double-click time";
  clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
  EXPECT_FALSE(page->showFullscreenControls.value());
  EXPECT_FALSE(strip->shownNow());
  // The strip stays in place while it fades, so it has to let the mouse through at once, or it
  // would take taps meant for the layer below.
  EXPECT_TRUE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->opacity() == 0.0; }, 3000));
  testsupport::grabWidgetPng(&view, "fullscreen_without_close_strip");
  QTest::mouseClick(view.tapLayer(), Qt::LeftButton, {}, QPoint(640, 500));
  clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
  EXPECT_TRUE(strip->shownNow());
  QTest::mouseDClick(view.tapLayer(), Qt::LeftButton, {}, QPoint(640, 500));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isWindowFullscreen.value(); }, 3000));
  EXPECT_FALSE(window.fullScreen);
  EXPECT_TRUE(page->showFullscreenControls.value());
  // Had the first click of the double tap been left pending as a tap, it would fire now and hide
  // the controls again.
  clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
  EXPECT_TRUE(page->showFullscreenControls.value()) << "the double tap's clicks are no taps";
}

namespace {

// A composed picture: four coloured quarters, as the 2 × 2 scene of four cameras.
class PictureSource final : public engine::TextureSource {
 public:
  PictureSource() : image_(1280, 720, QImage::Format_RGBA8888) {
    const QColor quarters[] = {QColor(60, 110, 160), QColor(90, 140, 80), QColor(150, 100, 60), QColor(110, 80, 140)};
    QPainter painter(&image_);
    // k % 2 is the column and k / 2 the row, so k = 3 fills the lower right quarter from (640,
    // 360).
    for (int k = 0; k < 4; ++k) painter.fillRect(QRect((k % 2) * 640, (k / 2) * 360, 640, 360), quarters[k]);
    // The buffer borrows the image's pixels without a copy, so it is good for as long as this
    // object and its image live. The size is in pixels, four bytes each in this format.
    buffer_ = {image_.constBits(), size_t(image_.width()), size_t(image_.height())};
  }
  // The picture never changes, so the listener is not kept and no frame is ever announced. The
  // view gets the picture when it asks for it.
  int Subscribe(int64_t, FrameListener) override { return 1; }
  void Unsubscribe(int) override {}
  const engine::PixelBuffer* CopyFrame(int64_t texture, size_t, size_t) override {
    // Any other texture gets null, so the picture appears only in a view whose page names kTexture
    // as the composite texture.
    return texture == kTexture ? &buffer_ : nullptr;
  }
  static constexpr int64_t kTexture = 77;

 private:
  QImage image_;
  engine::PixelBuffer buffer_;
};

// The window's normal view over the composed picture in a 1280 × 860 top widget, its
// grid bound: what the screenshots of the views show.
struct NormalWindow {
  explicit NormalWindow(LiveExtensionWindowPageState& page) {
    top.resize(1280, 860);
    auto* column = new QVBoxLayout(&top);
    column->setContentsMargins(0, 0, 0, 0);
    ExtensionNormalViewNeeds needs;
    needs.textures = &pictures;
    needs.toolbar.pageCount = [] { return 16; };
    needs.toolbar.enablePageShare = true;
    normal = new ExtensionNormalView(page, std::move(needs), &top);
    column->addWidget(normal);
    grid = std::make_unique<LiveExtensionGridBinding>(page, &pictures, normal->surface());
    normal->setGrid(grid->grid(), {});
  }
  // Members are destroyed in reverse order, so the grid goes first, then the top widget with the
  // view it owns, and the pictures that both read from go last.
  PictureSource pictures;
  QWidget top;
  ExtensionNormalView* normal = nullptr;
  std::unique_ptr<LiveExtensionGridBinding> grid;
};

}  // namespace

// Window 1 (base 64) in 2 × 2 on page 0: cells 0 and 1 play, 2 waits for its device,
// 3 is free; the pictures are looked at in the note.
TEST_F(ViewsFixture, ScreensOfTheNormalAndFullScreenViews) {
  NormalWindow shown(*page);
  PictureSource& pictures = shown.pictures;
  QWidget& top = shown.top;
  ExtensionNormalView* normal = shown.normal;
  page->applySnapshot({{"basePosition", 64}, {"layoutType", 1}, {"page", 0}, {"showPtzOverlayJoystick", true},
                       {"cells", {{{"textureId", 101}, {"deviceId", "front"}, {"channel", 0}, {"title", "Front door"}},
                                  {{"textureId", 102}, {"deviceId", "garden"}, {"channel", 0}, {"title", "Garden"}},
                                  {{"textureId", -1}, {"deviceId", "porch"}, {"channel", 0}, {"title", "Porch"},
                                   {"waiting", true}, {"waitingReason", "waking"}}}}});
  page->compositeTextureId.set(PictureSource::kTexture);
  page->textureTransport.set(LiveExtensionTextureTransport::memfdShared);
  page->cellPtzHorizontal[0] = true;
  page->cellPtzVertical[0] = true;
  top.show();
  QTest::qWait(50);
  ASSERT_EQ(normal->waitingOverlay()->waitingCells(), std::vector<int>{2});
  testsupport::grabWidgetPng(&top, "normal_view_global_numbers_waiting_cell");

  const QRect surface = normal->surface()->geometry();
  // A quarter of the width and height is the middle of the upper left cell in 2 × 2, cell 0, the
  // one given movement above.
  normal->ptzOverlay()->trackPointer(QPointF(surface.width() * 0.25, surface.height() * 0.25));
  ASSERT_TRUE(normal->ptzOverlay()->pad());
  EXPECT_EQ(normal->ptzOverlay()->pad()->width(), 84) << "2 × 2 pads are 84 wide when the cell allows";
  testsupport::grabWidgetPng(&top, "normal_view_ptz_pad");
  // A point outside the surface is over no cell, which takes the pad away before the next picture.
  normal->ptzOverlay()->trackPointer(QPointF(-1, -1));

  page->setGlobalIndexMode(false);
  page->crossWindowDragActive.set(true);
  // Cell 3 has no entry in the snapshot's list and counts as free, so its frame is green. Cell 1,
  // used next, has a stream and turns it red.
  page->crossWindowDragHoveredLocalIndex.set(3);
  QTest::qWait(20);
  testsupport::grabWidgetPng(&top, "normal_view_local_numbers_green_drop");
  page->crossWindowDragHoveredLocalIndex.set(1);
  page->showSubWidgets.set(false);
  QTest::qWait(20);
  EXPECT_TRUE(normal->dropOverlay()->frame()) << "the frame shows with the video UI off";
  testsupport::grabWidgetPng(&top, "normal_view_video_ui_off_red_drop");
  page->clearCrossWindowDragState();
  page->showSubWidgets.set(true);

  ExtensionFullscreenView full(*page, &pictures);
  full.resize(1280, 720);
  full.show();
  QTest::qWait(20);
  testsupport::grabWidgetPng(&full, "fullscreen_view_with_close_strip");
  page->applySnapshot({{"layoutType", 0}, {"page", 0}});
  QTest::qWait(20);
  testsupport::grabWidgetPng(&full, "cell_fullscreen_single_layout");
}

// The main window's theme, colour and language switched while the window shows: each
// state sync's appearance reaches the window, every time, and its views repaint and
// retitle (the pictures are looked at in the note).
TEST_F(ViewsFixture, TheMainWindowsThemeColourAndLanguageReachTheOpenWindowAtEachChange) {
  // The theme controller is found through the global locator, so it is registered in a scoped one
  // that is in force just for this test.
  testsupport::ScopedGlobalLocator locator;
  auto& theme = locator->put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  (void)theme.setThemeMode(shell::AppThemeMode::light);
  NormalWindow shown(*page);
  QWidget& top = shown.top;
  const Json cells = {{{"textureId", 101}, {"deviceId", "front"}, {"channel", 0}, {"title", "Front door"}}};
  page->applySnapshot({{"layoutType", 1}, {"page", 0}, {"cells", cells}});
  page->compositeTextureId.set(PictureSource::kTexture);
  top.show();
  QTest::qWait(50);
  testsupport::grabWidgetPng(&top, "normal_view_before_theme_switch");

  // Builds the appearance part of a snapshot. Mode 1 is light and 2 is dark, as the checks below
  // show, and the colour is written with its alpha first.
  const auto appearance = [](int mode, uint32_t colour, const char* language) {
    return Json{{"themeMode", mode}, {"primaryColor", colour}, {"locale", {{"languageCode", language}}}};
  };
  // Finds the button anew at each call, so the check would hold even if a language change rebuilt
  // the toolbar.
  const auto saveTip = [&] { return child(&top, "extensionSavePositions")->toolTip(); };
  page->applySnapshot({{"appearance", appearance(2, 0xFFE91E62, "de")}, {"cells", cells}});
  QTest::qWait(50);
  EXPECT_EQ(theme.themeMode.value(), shell::AppThemeMode::dark);
  EXPECT_EQ(theme.brandTheme.value().primaryColor, 0xFFE91E62u);
  EXPECT_TRUE(theme.currentTheme().isDark());
  // Names German outright instead of using the current locale, so it fails if the language did not
  // reach the button. A comparison through trKey would follow the current locale and could agree
  // with an unchanged one.
  EXPECT_EQ(saveTip().toStdString(), shell::AppTranslationService::translate("保存当前画面布局", shell::UiLocale{"de", "", ""}));
  ASSERT_FALSE(window.titles.empty());
  EXPECT_EQ(window.titles.back(), shell::trKey("直播扩展窗口") + QStringLiteral(" 1"));
  testsupport::grabWidgetPng(&top, "normal_view_after_theme_switch_dark_german");

  // The next change reaches it too; an appearance like the window's changes nothing.
  page->applySnapshot({{"appearance", appearance(1, 0xFF46BCD5, "en")}, {"cells", cells}});
  QTest::qWait(50);
  EXPECT_EQ(theme.themeMode.value(), shell::AppThemeMode::light);
  EXPECT_EQ(theme.brandTheme.value().primaryColor, 0xFF46BCD5u);
  EXPECT_EQ(saveTip(), QStringLiteral("Save the current cell layout"));
  const size_t titles = window.titles.size();
  page->applySnapshot({{"appearance", appearance(1, 0xFF46BCD5, "en")}, {"cells", cells}});
  // Titles are recorded by the fake window, so an unchanged count shows that a repeated appearance
  // does not set the title again.
  EXPECT_EQ(window.titles.size(), titles);
  // Carries a mode and nothing else, and the mode is out of range. The window keeps its light
  // theme instead of falling back to some default.
  page->applySnapshot({{"appearance", {{"themeMode", 7}}}, {"cells", cells}});
  EXPECT_EQ(theme.themeMode.value(), shell::AppThemeMode::light) << "no mode of that index";
}
