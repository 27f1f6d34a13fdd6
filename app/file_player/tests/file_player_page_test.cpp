// The file player's page over the fake player channel: the rules of its layout, the
// toolbar's controls and their enabled rules, the overlay that takes the pointer, the
// floating panel's scrim, the seek bar and the picture mode; screenshots of each.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "file_player/file_player_app_page.h"
#include "file_player/file_player_bottom_bar.h"
#include "file_player/file_player_file_panel.h"
#include "file_player/file_player_page_rules.h"
#include "file_player/file_player_render_area.h"
#include "file_player/file_player_toolbar.h"
#include "file_player_fixture.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widget_grab.h"

namespace file_player::testing {
namespace {

using std::chrono::milliseconds;

// The panel widths fit 42 percent of the page width held between 260 and 360: 700 gives 294, 1000
// would give 420 and is cut to 360, 500 would give 210 and is raised to 260. A width of 0, as
// before a first layout, is a case of its own and gets the full 360, not the minimum.
TEST(FilePlayerPageRulesTest, WidthsSpeedsAndAccent) {
  for (const auto& [width, panel] : std::vector<std::pair<double, int>>{{1000, 360}, {700, 294}, {500, 260}, {0, 360}}) {
    EXPECT_EQ(filePlayerPanelWidth(width), panel) << width;
  }
  // One short side is enough for the compact layout, so each limit is tried alone: 959 wide with
  // ample height, then 639 high with ample width. At exactly 960 by 640 the layout is the full
  // one.
  EXPECT_TRUE(isCompactFilePlayerLayout(959, 800));
  EXPECT_TRUE(isCompactFilePlayerLayout(1200, 639));
  EXPECT_FALSE(isCompactFilePlayerLayout(960, 640));
  // The card keeps a least width of 260 even on a page of 200, so there it is wider than the page.
  EXPECT_EQ(switchingCardWidth(1000), 320);
  EXPECT_EQ(switchingCardWidth(200), 260);
  QStringList labels;
  for (const double speed : FilePlayerEvents::getSpeedList()) labels << speedLabel(speed);
  EXPECT_EQ(labels, (QStringList{"0.25x", "0.5x", "0.75x", "1.0x", "1.25x", "1.5x", "2.0x", "4.0x"}));
  // A colour too dark for the player gives way to the fallback; a light enough one must come back
  // unchanged.
  EXPECT_EQ(playerAccentColor(QColor(0x1A, 0x23, 0x7E)), kFallbackAccent) << "dark navy";
  EXPECT_EQ(playerAccentColor(QColor(0x46, 0xBC, 0xD5)), QColor(0x46, 0xBC, 0xD5));
  // Seconds round to the nearest whole, with the half going up.
  EXPECT_EQ(seekSecondsOf(10.5), 11);
  EXPECT_EQ(seekSecondsOf(10.49), 10);
}

// Builds the real page over the fixture's logic_. A test calls start() or ready() before show(),
// because show() dereferences logic_. As a member of the derived class, view_ is destroyed before
// the members of the fixture it refers to.
class FilePlayerPageTest : public FilePlayerFixture {
 protected:
  // Replaces the view of an earlier call. Events are processed just once here, so a test that
  // reads geometry or text set by later updates calls settle() as well.
  FilePlayerPageView& show(int width = 1200, int height = 760) {
    view_ = std::make_unique<FilePlayerPageView>(*logic_);
    view_->resize(width, height);
    view_->show();
    QApplication::processEvents();
    return *view_;
  }
  template <typename T = QAbstractButton>
  T* control(const char* name) const {
    // The search goes through the whole tree of the page, and a wrong name or type gives null.
    // Most callers use the result directly, so a renamed control ends in a crash, not in a failed
    // expectation.
    return view_->findChild<T*>(QString::fromLatin1(name));
  }
  // The toolbar's controls by name, in order.
  QStringList toolbarNames() const {
    // The order is that of the object tree, not of x positions.
    QStringList names;
    for (QWidget* child : view_->toolbar()->findChildren<QWidget*>(Qt::FindChildrenRecursively)) {
      // Takes only widgets whose grandparent is the toolbar, so the unnamed holders between and
      // the inner parts of a control, such as those of a combo box, stay out of the list.
      // isVisibleTo() asks about hiding below the toolbar, whatever the state of the window.
      if (child->isVisibleTo(view_->toolbar()) && !child->objectName().isEmpty() &&
          child->parentWidget() && child->parentWidget()->parentWidget() == view_->toolbar()) {
        names << child->objectName();
      }
    }
    return names;
  }
  void settle() {
    // Handling one event can post another, such as a layout request after a text change, so one
    // pass may leave the page half updated.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  std::unique_ptr<FilePlayerPageView> view_;
};

TEST_F(FilePlayerPageTest, TheToolbarShowsEachModesControlsInOrder) {
  start();
  FilePlayerPageView& page = show();
  settle();
  EXPECT_EQ(toolbarNames(), (QStringList{"filePlayerTitle", "contentVideo", "contentImage", "pagePrevious", "pageCount",
                                         "pageNext", "speedSelector", "openFiles", "openFolder", "layoutSwitcher",
                                         "panelPin", "titleToggle", "panelToggle", "fullscreen"}));
  EXPECT_FALSE(control("fullscreen")->isEnabled()) << "before the player is ready";
  EXPECT_EQ(control<QLabel>("pageCount")->text(), "1 / 1");
  EXPECT_FALSE(control("pagePrevious")->isEnabled());
  auto* speed = control<QComboBox>("speedSelector");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->count(), 8);
  EXPECT_EQ(speed->currentText(), "1.0x");
  EXPECT_EQ(control("openFiles")->toolTip(), shell::trKey("打开文件"));
  EXPECT_EQ(page.renderArea()->findChild<QLabel*>("renderAreaPrompt")->text(), shell::trKey("请选择视频文件"));
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "file_player_empty").isEmpty());

  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->window().initializeLocalReplayPlayer()));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().setLayoutMode(LayoutMode::single)));
  logic_->playback().selectSlot(8);
  // The layout is set a second time because setting it takes the page from the active slot. With
  // one cell per page, slot 8 is page index 8, shown as "9 / 9", which also leaves no next page.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().setLayoutMode(LayoutMode::single)));
  settle();
  EXPECT_TRUE(control("fullscreen")->isEnabled());
  EXPECT_EQ(control<QLabel>("pageCount")->text(), "9 / 9");
  EXPECT_TRUE(control("pagePrevious")->isEnabled());
  EXPECT_FALSE(control("pageNext")->isEnabled());
  ASSERT_NE(page.renderArea()->grid(), nullptr);

  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().switchContentMode(FilePlayerContentMode::image)));
  settle();
  // Picture mode drops the paging, speed, layout, title and fullscreen controls and puts the two
  // picture steps after the open buttons.
  EXPECT_EQ(toolbarNames(), (QStringList{"filePlayerTitle", "contentVideo", "contentImage", "openFiles", "openFolder",
                                         "imagePrevious", "imageNext", "panelPin", "panelToggle"}));
  EXPECT_FALSE(control("imagePrevious")->isEnabled()) << "no pictures";
  EXPECT_EQ(page.renderArea()->pictureArea()->shows(), FilePlayerPictureArea::Shows::nothing);
  EXPECT_EQ(page.bottomBar()->timeText(), "0 / 0");
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "file_player_image_mode_empty").isEmpty());
}

TEST_F(FilePlayerPageTest, LayoutsShowTheirCellsAndTheGridIsNewOnEveryRefresh) {
  ready();
  show();
  for (const auto& [mode, cells, name] :
       std::vector<std::tuple<LayoutMode, size_t, const char*>>{{LayoutMode::single, 1, "file_player_layout_1"},
                                                               {LayoutMode::grid2x2, 4, "file_player_layout_4"},
                                                               {LayoutMode::layout8, 8, "file_player_layout_8"},
                                                               {LayoutMode::grid3x3, 9, "file_player_layout_9"}}) {
    ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().setLayoutMode(mode)));
    // The refresh replaces the grid, so its pointer is fetched anew after settle() in each round.
    logic_->playback().forceRefreshVideoLayout();
    settle();
    video_grid::VideoLayoutManager* grid = view_->renderArea()->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(size_t(grid->getVideosPerPage()), cells);
    EXPECT_FALSE(testsupport::grabWidgetPng(view_.get(), name).isEmpty());
  }
  // A QPointer turns null when the old grid is deleted. With a plain pointer, a new grid placed at
  // the same address would look like the old one.
  QPointer<video_grid::VideoLayoutManager> before = view_->renderArea()->grid();
  logic_->playback().forceRefreshVideoLayout();
  settle();
  EXPECT_NE(view_->renderArea()->grid(), before.data()) << "rebuilt from nothing";
}

TEST_F(FilePlayerPageTest, TheSwitchingOverlayTakesThePointerAndTheScrimHidesTheFloatingPanel) {
  start();
  FilePlayerPageView& page = show(1000, 700);
  EXPECT_EQ(page.filePanel()->width(), 360);
  EXPECT_TRUE(page.scrim()->isVisible()) << "floating and shown";
  // The panel covers x from 640 to 1000, so a click at x 100 meets the scrim.
  QTest::mouseClick(page.scrim(), Qt::LeftButton, {}, QPoint(100, 300));
  EXPECT_FALSE(state().showPanel.value());
  EXPECT_FALSE(page.scrim()->isVisible());
  // The slide runs on the fixture's clock, so the panel reaches its end position only once that
  // clock has moved on.
  clock_.advance(milliseconds(240));
  settle();
  EXPECT_EQ(page.filePanel()->x(), page.width()) << "slid off";

  logic_->playback().beginPlaybackSwitch(shell::trKey("正在打开文件..."));
  settle();
  ASSERT_TRUE(page.switchingOverlay()->isVisible());
  EXPECT_EQ(page.switchingOverlay()->findChild<QLabel*>("switchingText")->text(), shell::trKey("正在打开文件..."));
  // childAt() wants page coordinates and returns the topmost child there. Getting the overlay at
  // the button's place shows that a click would not reach the button.
  const QPoint openFiles = control("openFiles")->mapTo(&page, QPoint(5, 5));
  EXPECT_EQ(page.childAt(openFiles), page.switchingOverlay()) << "nothing beneath reacts";
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "file_player_switching").isEmpty());
  logic_->playback().endPlaybackSwitch();
  settle();
  EXPECT_FALSE(page.switchingOverlay()->isVisible());

  // Pinning brings back the panel that the click on the scrim had hidden, now without a scrim, at
  // x 1000 - 360 = 640.
  logic_->window().setPanelPinned(true);
  settle();
  EXPECT_TRUE(state().showPanel.value());
  EXPECT_FALSE(page.scrim()->isVisible());
  EXPECT_EQ(page.filePanel()->x(), page.width() - 360);
}

TEST_F(FilePlayerPageTest, TheBottomBarFollowsTheDragAndSeeksOnRelease) {
  const QString a = file("clip.mp4");
  ready();
  FilePlayerPageView& page = show();
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().assignFileToCurrentSlot(a)));
  playOk(state().activeClientPtr.value(), 5001, 0, 0);
  settle();
  FilePlayerSeekBar* seek = page.bottomBar()->seekBar();
  EXPECT_FALSE(seek->isEnabled()) << "no duration yet";
  EXPECT_EQ(page.bottomBar()->timeText(), "00:00 / 00:00");
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. A duration above zero is also what enables
  // the seek bar.
  state().currentDurationSeconds.set(3725);
  settle();
  EXPECT_TRUE(seek->isEnabled());
  EXPECT_EQ(page.bottomBar()->nameText(), "clip.mp4");
  EXPECT_EQ(page.bottomBar()->timeText(), "00:00 / 01:02:05");
  const QPoint middle(seek->width() / 2, seek->height() / 2);
  // The press only marks the user as seeking; the player is asked on release. The mark falls after
  // the request has gone through, hence the wait before the arguments are read.
  QTest::mousePress(seek, Qt::LeftButton, {}, middle);
  EXPECT_TRUE(state().isUserSeeking.value());
  QTest::mouseRelease(seek, Qt::LeftButton, {}, middle);
  ASSERT_TRUE(runUntil([&] { return !state().isUserSeeking.value(); }));
  // Argument 3 is the second to start from. Half of 3725 is 1862.5, and the margin of 40 allows
  // for the pixel rounding of the bar. The progress shown is then compared with the value really
  // sent.
  const int64_t target = lastArguments("playFileByPath").at(3).IntOr(-1);
  EXPECT_NEAR(double(target), 3725 / 2.0, 40);
  EXPECT_EQ(state().currentProgressSeconds.value(), int(target));
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "file_player_playing_fake").isEmpty());
}

TEST_F(FilePlayerPageTest, TheCompactLayoutKeepsEveryControl) {
  start();
  FilePlayerPageView& page = show(900, 600);
  settle();
  EXPECT_EQ(page.filePanel()->width(), 360);
  EXPECT_TRUE(isCompactFilePlayerLayout(page.width(), page.height()));
  // The panel starts out shown, so this toggle hides it before the page is narrowed to 640.
  logic_->window().togglePanel();
  page.resize(640, 600);
  settle();
  EXPECT_GE(page.toolbar()->height(), 2 * FilePlayerToolbar::kButtonSide) << "the controls wrap onto a second line";
  EXPECT_LE(control("fullscreen")->geometry().right(), page.toolbar()->width()) << "nothing cut off";
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "file_player_compact").isEmpty());
}

}  // namespace
}  // namespace file_player::testing
