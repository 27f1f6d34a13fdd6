// The video panel's two toolbar rows over a live page controller whose page-share and
// extension-window services are fakes: what each control shows and calls, and
// screenshots of both rows with and without page share.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "core/service_locator.h"
#include "live_logic_world.h"
#include "pages/app_video_preview/views/toolbar/live_toolbar_bottom.h"
#include "pages/app_video_preview/views/toolbar/live_toolbar_top.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"
#include "widgets/controls/app_layout_switcher.h"
#include "widgets/controls/toolbar_icon_button.h"

namespace pages::live_logic_test {
namespace {

using widgets::AppLayoutSwitcher;
using widgets::AppLayoutSwitcherOptions;
using widgets::ToolbarIconButton;

// Each hook only counts its call, and the two getters answer from plain fields, so a test sets the
// answers first and reads the counters afterwards.
class FakeShareHooks final : public LivePageShareHooks {
 public:
  void openNewWindowByCommand() override { ++subWindows; }
  void createCurrentPageShare() override { ++shares; }
  void openPageShareManagement() override { ++managements; }
  bool isCurrentPageSharing() const override { return sharing; }
  int activePageShareCount() const override { return count; }
  // There is one slot for a listener: a later toolbar replaces the callback of an earlier one, and
  // the end of a subscription empties the slot. A test can therefore tell from an empty "changed"
  // that the toolbar has stopped listening.
  core::Subscription listenPageShares(std::function<void()> callback) override {
    changed = std::move(callback);
    return core::Subscription([this] { changed = nullptr; });
  }
  bool sharing = false;
  int count = 0;
  int subWindows = 0, shares = 0, managements = 0;
  std::function<void()> changed;  // the toolbar's, while it listens
};

class FakeShareSessions final : public NoPageShareSessions {
 public:
  // The arguments are ignored, so the same map answers whatever is asked. Keys are layout types,
  // values are page indexes counted from 0.
  std::map<int, std::vector<int>> sharingPagesByLayout(int, PageShareSourceType, int) const override { return pages; }
  std::map<int, std::vector<int>> pages;
};

class FakeWindows final : public NoLiveExtensionWindows {
 public:
  bool canCreateExtensionWindow() const override { return canCreate; }
  bool extensionWindowOperationInProgress() const override { return creating; }
  void focusExtensionWindow(int windowId) override { focused.push_back(windowId); }
  std::vector<LiveExtensionWindowSummary> windowSummaries() const override { return windows; }
  bool hasOpenExtensionWindows() const override { return !windows.empty(); }
  // Records the request and answers true at once, but leaves "windows" as it is. A chip goes only
  // after a test changes the list and notifies "changes".
  QCoro::Task<bool> requestCloseExtensionWindow(int windowId) override {
    closed.push_back(windowId);
    co_return true;
  }

  // The toolbar subscribes here. Changing the fields alone tells it nothing; a test calls notify()
  // on this object afterwards.
  core::Subscribers<>& windowChanges() override { return changes; }

  bool canCreate = true;
  bool creating = false;
  std::vector<LiveExtensionWindowSummary> windows;
  std::vector<int> focused, closed;
  core::Subscribers<> changes;
};

class LiveToolbarTest : public ::testing::Test {
 protected:
  // The services are complete before the controller is built from them. The fixture keeps its own
  // pointers to the fakes, so a test can still change their answers later.
  void SetUp() override {
    core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
    LivePageServices services;
    services.settingsBox = world.settings.get();
    services.extensions = windows;
    services.pageShare = sessions;
    services.pageShareHooks = hooks;
    world.controller = std::make_unique<AppVideoPreviewLogic>(services);
    // A borrowed pointer: the world owns the controller, and once world.controller is reset this
    // must not be used any more.
    logic = world.controller.get();
  }
  // Searches by object name and type together, and gives nullptr when either does not match. Tests
  // that expect a control to be absent rely on that.
  template <typename T = ToolbarIconButton>
  T* child(QWidget& row, const char* name) {
    return row.findChild<T*>(QString::fromLatin1(name));
  }
  // Handling one event can post another, such as a rebuild that posts further work, so a single
  // pass may stop halfway through the chain.
  void settle() {
    for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
  }
  // Checks only that the picture was written, not what it looks like. Size and pending events come
  // first, so that the grab shows a finished layout.
  void shoot(QWidget& widget, QSize size, const char* name) {
    widget.resize(size);
    widget.show();
    settle();
    const QString path = testsupport::grabWidgetPng(&widget, QString::fromLatin1(name));
    EXPECT_TRUE(!path.isEmpty() && QFile::exists(path)) << name;
  }

  // Declared before the fakes and therefore destroyed after them. The toolbars are locals of the
  // test bodies, so they are gone before any of these members.
  LiveLogicWorld world;
  std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
  std::shared_ptr<FakeShareSessions> sessions = std::make_shared<FakeShareSessions>();
  std::shared_ptr<FakeShareHooks> hooks = std::make_shared<FakeShareHooks>();
  AppVideoPreviewLogic* logic = nullptr;
};

TEST_F(LiveToolbarTest, TheFirstRowRemembersWhatItAskedFor) {
  auto* top = new LiveToolbarTop(*logic);
  // The owner deletes the row at the end of the test; the typed pointer stays for the row's own
  // buttons and flags.
  std::unique_ptr<QWidget> owner(top);
  EXPECT_EQ(top->button(1)->toolTip(), "暂停全部");
  top->button(2)->click();  // stop all
  // Stopping all sets the same flag as pausing all, which is why button 1 now offers to resume.
  EXPECT_TRUE(top->_allVideosPaused.value());
  EXPECT_EQ(top->button(1)->toolTip(), "继续播放");
  top->button(1)->click();  // resume: nothing stopped starts again, the row is playing
  EXPECT_FALSE(top->_allVideosPaused.value());
  EXPECT_EQ(top->button(1)->toolTip(), "暂停全部");
  // Without a grid view the toggles change only the row's flags.
  EXPECT_EQ(top->button(3)->toolTip(), "隐藏画面序号");
  top->button(3)->click();
  top->button(4)->click();
  // The flag is an optional, so comparing it with false also fails while it is empty: the click
  // must have written a value.
  EXPECT_EQ(top->_allVideosIndexShow.value(), false);
  EXPECT_EQ(top->_allVideosTitleShow.value(), false);
  EXPECT_EQ(top->button(3)->toolTip(), "显示画面序号");
  EXPECT_EQ(top->button(4)->toolTip(), "显示设备名称");
  // Button 0 serves as the sample of an unselected background.
  EXPECT_EQ(top->button(4)->look().background, top->button(0)->look().background) << "hidden names: not selected";
  shoot(*top, QSize(520, 44), "live_toolbar_top_names_hidden");
  // A second press puts both flags back, so the next picture shows the row with numbers and names
  // on.
  top->button(3)->click();
  top->button(4)->click();
  shoot(*top, QSize(520, 44), "live_toolbar_top");
}

TEST_F(LiveToolbarTest, PageShareControlsComeOnlyWithTheEditionThatSharesPages) {
  struct Row {
    int count;
    QString badge;
  };
  // The badge is empty for 0, shows the number up to 99 and stays at "99+" from 100 on. A new
  // toolbar is built for each count, as nothing here announces a change.
  for (const Row& row : {Row{0, ""}, Row{99, "99"}, Row{100, "99+"}}) {
    hooks->count = row.count;
    std::unique_ptr<QWidget> bottom(buildLiveToolbarBottom(*logic, true));
    auto* manage = child(*bottom, "pageShareManagement");
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->badge(), row.badge) << row.count;
  }
  // Set before the toolbar is built, which reads the state while it builds.
  hooks->sharing = true;
  std::unique_ptr<QWidget> sharing(buildLiveToolbarBottom(*logic, true));
  auto* share = child(*sharing, "shareCurrentPage");
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->toolTip(), "当前页分享中");
  share->click();
  child(*sharing, "pageShareManagement")->click();
  child(*sharing, "subRenderWindow")->click();
  // Exactly one call each: no control triggers a neighbour's hook or its own twice.
  EXPECT_EQ(hooks->shares, 1);
  EXPECT_EQ(hooks->managements, 1);
  EXPECT_EQ(hooks->subWindows, 1);

  // A change of the shares shows the new count and state without any other change.
  hooks->count = 0;
  hooks->sharing = false;
  std::unique_ptr<QWidget> following(buildLiveToolbarBottom(*logic, true));
  // Building the toolbar has subscribed. The earlier toolbar is still alive, but the fake now
  // holds the callback of this one.
  ASSERT_TRUE(hooks->changed);
  hooks->count = 2;
  hooks->sharing = true;
  // Called by hand in place of the service. The controls are looked up again afterwards, because
  // an update may replace the widgets.
  hooks->changed();
  QCoreApplication::processEvents();
  EXPECT_EQ(child(*following, "pageShareManagement")->badge(), "2");
  EXPECT_EQ(child(*following, "shareCurrentPage")->toolTip(), "当前页分享中");
  // Destroying the toolbar ends its subscription, and that clears the fake's callback.
  following.reset();
  EXPECT_FALSE(hooks->changed) << "the listening ends with the toolbar";

  std::unique_ptr<QWidget> plain(buildLiveToolbarBottom(*logic, false));
  // Without page share the two controls do not exist at all, which is more than being hidden; the
  // other controls stay.
  EXPECT_EQ(child(*plain, "shareCurrentPage"), nullptr);
  EXPECT_EQ(child(*plain, "pageShareManagement"), nullptr);
  EXPECT_NE(child(*plain, "subRenderWindow"), nullptr);
  EXPECT_NE(child(*plain, "savePositions"), nullptr);
}

TEST_F(LiveToolbarTest, TheLayoutSwitcherMarksSharedLayoutsAndSwitches) {
  // Keys 12 and -1 lie just outside the range of marked layout types, one on each side, so only
  // key 1 can give a dot.
  sessions->pages = {{1, {0, 2}}, {12, {0}}, {-1, {1}}};
  std::unique_ptr<QWidget> bottom(buildLiveToolbarBottom(*logic, true));
  auto* switcher = bottom->findChild<AppLayoutSwitcher*>("layoutSwitcher");
  ASSERT_NE(switcher, nullptr);
  int dots = 0;
  // Walks through all layout modes, so a dot on a wrong button raises the count as well.
  for (int index = 0; index < player_binding::kLayoutModeCount; ++index) {
    dots += switcher->buttonFor(static_cast<LayoutMode>(index))->hasDot() ? 1 : 0;
  }
  EXPECT_EQ(dots, 1) << "only layout types 0..11 are marked";
  // Page indexes count from 0 and the text from 1: {0, 2} reads as pages 1 and 3.
  EXPECT_EQ(switcher->buttonFor(LayoutMode::grid2x2)->toolTip(), "2x2\n分享中：第 1 页、第 3 页");
  EXPECT_EQ(switcher->buttonFor(LayoutMode::layout13)->toolTip(), "13");
  switcher->buttonFor(LayoutMode::grid4x4)->click();
  // The switch need not be finished when click() returns, so the test waits up to two seconds for
  // the state before it reads the stored value.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic->state().currentLayoutMode.value() == LayoutMode::grid4x4; }, 2000));
  EXPECT_EQ(world.settings->getInt(kLayoutModeKey), 7);
}

TEST_F(LiveToolbarTest, ARebuiltSecondRowKeepsItsHeightInTheTurnOfTheRebuild) {
  std::unique_ptr<QWidget> bottom(buildLiveToolbarBottom(*logic, false));
  bottom->resize(1000, 40);
  bottom->show();
  QCoreApplication::processEvents();
  // The height of the finished first row is the measure for the rebuilt one.
  const int height = bottom->sizeHint().height();
  ASSERT_GT(height, 0);

  // A page change makes the toolbar post a rebuild of its row to itself.
  logic->state().currentPage.set(1);
  // Only the rebuild runs, not what it posts: a row that showed only on the next turn
  // would leave the toolbar without height here, and the row above it out of place.
  QCoreApplication::sendPostedEvents(bottom.get(), QEvent::MetaCall);
  // Looked up only now, since the rebuild replaces the switcher and a pointer from before would
  // dangle.
  auto* switcher = bottom->findChild<AppLayoutSwitcher*>("layoutSwitcher");
  ASSERT_NE(switcher, nullptr);
  EXPECT_TRUE(switcher->parentWidget()->isVisible());
  EXPECT_EQ(bottom->findChildren<AppLayoutSwitcher*>().size(), 1) << "the old row is gone";
  EXPECT_EQ(bottom->sizeHint().height(), height);
}

TEST_F(LiveToolbarTest, ExtensionWindowChipsFollowBasePositionsAndTheCreateButtonSaysWhyItIsOff) {
  // Listed out of order on purpose: sorted by the second value, 64, 128, 192, the ids come out as
  // 1, 2, 3.
  windows->windows = {{3, 192}, {1, 64}, {2, 128}};
  struct Row {
    bool canCreate;
    bool creating;
    const char* tooltip;
  };
  for (const Row& row : {Row{true, false, "创建直播扩展窗口"}, Row{false, true, "正在创建直播扩展窗口"},
                         Row{false, false, "已达到直播扩展窗口数量上限"}}) {
    windows->canCreate = row.canCreate;
    windows->creating = row.creating;
    std::unique_ptr<QWidget> bottom(buildLiveToolbarBottom(*logic, false));
    auto* create = child(*bottom, "createExtensionWindow");
    ASSERT_NE(create, nullptr);
    // Whether the button is enabled follows canCreate alone; "creating" only decides which reason
    // the tooltip gives when it is off.
    EXPECT_EQ(create->isEnabled(), row.canCreate);
    EXPECT_EQ(create->toolTip(), row.tooltip);
  }
  std::unique_ptr<QWidget> bottom(buildLiveToolbarBottom(*logic, false));
  const auto chips = bottom->findChildren<QWidget*>("extensionWindowChip");
  ASSERT_EQ(chips.size(), 3);
  std::vector<std::pair<int, int>> placed;
  // The chips get real positions only once the toolbar has a size and is shown, and the x values
  // below need them.
  bottom->resize(1400, 48);
  bottom->show();
  settle();
  for (QWidget* chip : chips) {
    auto buttons = chip->findChildren<ToolbarIconButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // findChildren says nothing about places on screen, so each badge is paired with its chip's x
    // in toolbar coordinates and then sorted from left to right.
    placed.emplace_back(chip->mapTo(bottom.get(), QPoint()).x(), buttons[0]->badge().toInt());
  }
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed[0].second, 1);
  EXPECT_EQ(placed[1].second, 2);
  EXPECT_EQ(placed[2].second, 3);
  // The first button of a chip focuses its window, the second closes it. Which window chips[0]
  // stands for is left open, so the two recorded lists are compared with each other.
  chips[0]->findChildren<ToolbarIconButton*>()[0]->click();
  chips[0]->findChildren<ToolbarIconButton*>()[1]->click();
  settle();
  EXPECT_EQ(windows->focused.size(), 1u);
  EXPECT_EQ(windows->closed, windows->focused);

  // The row follows the service: a closed window's chip goes, the button turns on.
  windows->windows = {{2, 128}};
  windows->canCreate = true;
  // The close request above was only recorded; this notification is what makes the row read the
  // new list.
  windows->changes.notify();
  settle();
  EXPECT_EQ(bottom->findChildren<QWidget*>("extensionWindowChip").size(), 1);
  auto* create = child(*bottom, "createExtensionWindow");
  ASSERT_NE(create, nullptr);
  EXPECT_TRUE(create->isEnabled());
}

TEST_F(LiveToolbarTest, TheFullscreenButtonLoadsTheDisplaysAgainWhenThePageSceneChanges) {
  std::unique_ptr<QWidget> bottom(buildLiveToolbarBottom(*logic, false));
  EXPECT_EQ(child(*bottom, "fullscreen")->toolTip(), "正在加载显示器信息...");
  settle();
  EXPECT_EQ(child(*bottom, "fullscreen")->toolTip(), "全屏显示");
  // The shift is done in 64 bits, as the id does not fit in 32.
  logic->state().currentSynthesizedTextureId.set(int64_t{1} << 32);
  // Only the posted rebuild is delivered. A full processEvents() could finish loading the displays
  // too and hide the loading text.
  QCoreApplication::sendPostedEvents(bottom.get(), QEvent::MetaCall);  // the row is built again
  EXPECT_EQ(child(*bottom, "fullscreen")->toolTip(), "正在加载显示器信息...");
  settle();
  EXPECT_EQ(child(*bottom, "fullscreen")->toolTip(), "全屏显示");
  // Without a grid view the page selector shows one page.
  auto* text = bottom->findChild<QLabel*>("pageText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "1 / 1");
  EXPECT_FALSE(child<QWidget>(*bottom, "pageBack")->isEnabled());
  EXPECT_FALSE(child<QWidget>(*bottom, "pageForward")->isEnabled());
}

TEST_F(LiveToolbarTest, RowsLeftBehindByAClosedPageDoNothing) {
  std::unique_ptr<QWidget> bottom(buildLiveToolbarBottom(*logic, true));
  auto* top = new LiveToolbarTop(*logic);
  std::unique_ptr<QWidget> owner(top);
  // Both rows finish their pending work while the controller still lives, so only the clicks below
  // meet its absence.
  settle();
  world.controller.reset();
  bottom->findChild<AppLayoutSwitcher*>("layoutSwitcher")->buttonFor(LayoutMode::grid4x4)->click();
  child(*bottom, "savePositions")->click();
  child(*bottom, "fullscreen")->click();
  top->button(0)->click();
  top->button(3)->click();
  settle();
  // Button 3 would have stored false here; an empty flag counts as shown.
  EXPECT_TRUE(top->_allVideosIndexShow.value().value_or(true)) << "no action ran";
}

TEST_F(LiveToolbarTest, Screenshots) {
  windows->windows = {{1, 64}, {2, 128}};
  std::unique_ptr<QWidget> plain(buildLiveToolbarBottom(*logic, false));
  shoot(*plain, QSize(1280, 48), "live_toolbar_bottom");
  hooks->sharing = true;
  hooks->count = 100;
  sessions->pages = {{4, {0}}, {7, {1, 2}}};
  std::unique_ptr<QWidget> shared(buildLiveToolbarBottom(*logic, true));
  shoot(*shared, QSize(1400, 48), "live_toolbar_bottom_page_share");
  // The switcher also works alone: its options carry the current mode and the shared pages, with
  // no controller behind it.
  AppLayoutSwitcherOptions options;
  options.currentMode = LayoutMode::grid3x3;
  options.sharedPagesByMode = {{LayoutMode::grid4x4, {1}}};
  AppLayoutSwitcher switcher(options);
  switcher.setStyleSheet("background: white;");
  switcher.setAutoFillBackground(true);
  shoot(switcher, switcher.sizeHint() * 1, "live_layout_switcher");

  // Dark theme: white glyphs, the selected ones in the primary colour.
  ASSERT_TRUE(core::Locator::global().find<shell::AppThemeController>().setThemeMode(shell::AppThemeMode::dark));
  std::unique_ptr<QWidget> top(buildLiveToolbarTop(*logic));
  std::unique_ptr<QWidget> dark(buildLiveToolbarBottom(*logic, true));
  for (QWidget* row : {top.get(), dark.get()}) {
    // The rows get a dark ground for the picture, on which white glyphs can be seen.
    row->setStyleSheet("background: #242424;");
    row->setAutoFillBackground(true);
  }
  shoot(*top, QSize(520, 44), "live_toolbar_top_dark");
  shoot(*dark, QSize(1400, 48), "live_toolbar_bottom_page_share_dark");
}

}  // namespace
}  // namespace pages::live_logic_test
