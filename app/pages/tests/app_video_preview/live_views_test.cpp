// The live page's views over a controller whose cells a test sets: the frame's width
// rules and stored panel state, the drop cells, the waiting and ended cells, the
// performance view and MeasureSize. Screenshots in the test output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "chinese_texts.h"
#include "core/fake_clock.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "live_logic_world.h"
#include "pages/app_video_preview/views/app_video_preview_page.h"
#include "pages/app_video_preview/views/control_bar_colors.h"
#include "pages/app_video_preview/views/live_drop_overlay.h"
#include "pages/app_video_preview/views/measure_size.h"
#include "pages/app_video_preview/views/right_panel_width.h"
#include "pages/app_video_preview/views/the_lift.h"
#include "pages/app_video_preview/views/timed_out_action_overlay.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_layout_manager.h"
#include "widget_grab.h"

namespace pages::live_logic_test {
namespace {

using namespace std::chrono_literals;

// The expected numbers are written out for each window width, so a change of one rule shows in the
// rows it touches.
TEST(RightPanelWidthTest, RulesByWindowWidth) {
  using namespace right_panel_width;
  struct Row {
    // A chosen width of 0 or less means that the user has chosen none.
    double window, chosen;
    double defaultWidth, maxWidth, minWidth, effective;
  };
  // In a narrow window the default stays at 550 although the maximum is lower. At 500 the default
  // is 550 and the maximum 320, and only the effective width brings the two together.
  for (const Row& row : {
           Row{1000, -1, 550, 720, 320, 550},
           Row{1000, 0, 550, 720, 320, 550},  // 0 is no choice
           Row{1000, 400, 550, 720, 320, 400},
           Row{2400, -1, 672, 900, 320, 672},
           Row{2400, 1000, 672, 900, 320, 900},  // a wide choice stops at the maximum
           Row{500, -1, 550, 320, 320, 320},     // 500 clamped to 280 … 320
           Row{500, 700, 550, 320, 320, 320},    // whatever was stored
           Row{300, -1, 550, 300, 300, 300},
           Row{100, -1, 550, 280, 280, 280},
           Row{0, -1, 550, 900, 320, 550},  // no window yet
       }) {
    SCOPED_TRACE(::testing::Message() << "window " << row.window << " chosen " << row.chosen);
    EXPECT_DOUBLE_EQ(defaultRightPanelWidthForWindow(row.window), row.defaultWidth);
    EXPECT_DOUBLE_EQ(maxRightPanelWidthForWindow(row.window), row.maxWidth);
    EXPECT_DOUBLE_EQ(minRightPanelWidthForWindow(row.window), row.minWidth);
    // A choice above 0, or else the default, is held between minimum and maximum. With a window of
    // 2400, a choice of 1000 gives 900; with 300 both limits are 300, so any choice ends there.
    EXPECT_DOUBLE_EQ(effectiveRightPanelWidth(row.chosen, row.window), row.effective);
  }
}

TEST(ControlBarColorsTest, ByTheme) {
  const auto light = shell::AppTheme::light(shell::AppTheme::kAppColor);
  const auto dark = shell::AppTheme::dark(shell::AppTheme::kAppColor);
  // Alpha 51 of 255 is 20 %: the dark bar is a translucent grey, while the light one below is
  // opaque.
  EXPECT_EQ(controlBarBackgroundColor(dark).rgba(), qRgba(0x9E, 0x9E, 0x9E, 51));
  EXPECT_EQ(controlBarBorderColor(dark).rgba(), qRgba(255, 255, 255, 15));
  // 4 % of the primary over the surface, opaque.
  const QColor surface = QColor::fromRgba(light.surface), primary = QColor::fromRgba(light.primary);
  const QColor fill = controlBarBackgroundColor(light);
  EXPECT_EQ(fill.alpha(), 255);
  // One step of tolerance leaves room for rounding the mix to whole channel values.
  EXPECT_NEAR(fill.red(), surface.red() * 0.96 + primary.red() * 0.04, 1);
  EXPECT_NEAR(fill.blue(), surface.blue() * 0.96 + primary.blue() * 0.04, 1);
  // rgb() leaves the alpha out, so the colour is compared here and the opacity of 90 % in the next
  // check.
  EXPECT_EQ(controlBarBorderColor(light).rgb(), QColor::fromRgba(light.outline).rgb());
  EXPECT_NEAR(controlBarBorderColor(light).alphaF(), 0.90, 0.01);
}

// A controller (not started) registered where the page looks it up, and its state.
class LiveViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = &world.makeController();
    // The page takes no controller as an argument, so the locator has to know it before a page is
    // made. Only a reference is registered; the world stays the owner.
    core::Locator::global().putRef<AppVideoPreviewLogic>(*controller);
  }
  // The snack message is reached through static calls and is not tied to a test's widgets, so it
  // is hidden before the next test looks for one of its own.
  void TearDown() override { core::Snack::hide(); }

  AppVideoPreviewState& state() { return controller->state(); }
  // g counts over all pages, not within the shown one, and must lie inside the texture list, as
  // there is no range check.
  void setCell(int g, int texture) {
    state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(g)] = texture; });
  }
  // Files the slot under its global index; a second call for the same g replaces the first. The
  // update tells the listening views.
  void setWaiting(int g, std::string title, LivePreviewWaitingReason reason) {
    state().livePreviewWaitingSlots.update(
        [&](auto& map) { map[g] = LivePreviewWaitingSlot{"NVR1", g, std::move(title), reason}; });
  }
  // The grid cell or the slot cell that takes a click at a point of the lift's layers.
  static QWidget* cellOwnerAt(TheLift& lift, QPoint at) {
    // childAt() wants a point of the lift, so the point is mapped from the layers first. It passes
    // over widgets that are transparent to the mouse, and so finds what a real click would reach.
    QWidget* hit = lift.childAt(lift.liveLayers()->mapTo(&lift, at));
    // The hit is often a label or another part inside a cell, so the search climbs to the nearest
    // cell and ends with nullptr when there is none.
    while (hit && !qobject_cast<video_grid::VideoCell*>(hit) && !qobject_cast<LiveSlotCell*>(hit)) {
      hit = hit->parentWidget();
    }
    return hit;
  }
  // The device name comes from g, which keeps the slots apart: g = 2 gives CAM2.
  void setTimedOut(int g, std::string title) {
    state().livePreviewTimedOutSlots.update(
        [&](auto& map) { map[g] = LivePreviewTimedOutSlot{"CAM" + std::to_string(g), 0, 5 + g, std::move(title)}; });
  }
  // The event is handled before this returns, so a caller can keep it on the stack and read its
  // accepted flag afterwards.
  static void send(QWidget* target, QEvent& event) { QCoreApplication::sendEvent(target, &event); }
  // A drop outside a running drag reaches only the widget itself.
  static void deliver(QWidget* target, QEvent& event) { static_cast<QObject*>(target)->event(&event); }
  // The payload writes itself into the mime data, so the cells read the format that a real drag
  // carries.
  static std::unique_ptr<QMimeData> payloadMime() {
    return std::unique_ptr<QMimeData>(LivePreviewDragPayload{"CAM9", "Yard", std::nullopt, false, false}.toMimeData());
  }

  LiveLogicWorld world;
  AppVideoPreviewLogic* controller = nullptr;
};

TEST_F(LiveViewsTest, PageKeepsItsPanelStateInTheSettingsBox) {
  ASSERT_TRUE(world.settings->set(kRightPanelWidthKey, "wide"));  // not a number: none chosen
  {
    AppVideoPreviewPage page;
    page.build();
    page.resize(1000, 600);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page._showRightPanel.value());
    // The list takes its default of 550 and the lift the other 450 of the 1000; the handle takes
    // no width of its own.
    EXPECT_EQ(page.rightPanel()->width(), 550);
    EXPECT_EQ(page.lift()->width(), 450);
    EXPECT_EQ(page.toggleButton()->toolTip(), QStringLiteral("隐藏设备列表"));
    EXPECT_EQ(page.toggleButton()->objectName(), QStringLiteral("app_video_preview_right_panel_toggle"));

    // Hiding stores the flag only: no width was chosen.
    page.toggleButton()->click();
    EXPECT_FALSE(page.rightPanel()->isVisible());
    // The hidden list gives its whole width back to the lift.
    EXPECT_EQ(page.lift()->width(), 1000);
    EXPECT_EQ(page.toggleButton()->toolTip(), QStringLiteral("显示设备列表"));
    EXPECT_EQ(world.settings->getBool(kShowRightPanelKey), false);
    // The unusable text is still there, which shows that hiding did not write a width.
    EXPECT_EQ(world.settings->getString(kRightPanelWidthKey), "wide");

    // Dragging the handle left widens the list; the end of the drag stores the width.
    page.toggleButton()->click();
    QWidget* handle = page.dragHandle();
    // The local point stays the same and only the global x changes. The handle moves along with
    // the list edge, so the drag has to be measured in global coordinates.
    const auto mouse = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(2, 50), QPointF(x, 50), Qt::LeftButton, buttons, Qt::NoModifier);
      send(handle, event);
    };
    // The drag starts at x = 500 with the list 550 wide.
    mouse(QEvent::MouseButtonPress, 500, Qt::LeftButton);
    EXPECT_TRUE(page._panelResizing.value());
    mouse(QEvent::MouseMove, 450, Qt::LeftButton);
    mouse(QEvent::MouseMove, 300, Qt::LeftButton);  // past the maximum of 720
    // The first move adds 50 and gives 600, the second adds 150 and would give 750, which the
    // maximum stops at 720.
    EXPECT_DOUBLE_EQ(page._rightPanelWidth.value(), 720);
    mouse(QEvent::MouseMove, 340, Qt::LeftButton);
    // Each move counts from the last one and from the width already limited: 720 - 40 = 680.
    // Measured from the press it would be 550 + 160 = 710.
    EXPECT_DOUBLE_EQ(page._rightPanelWidth.value(), 680);
    EXPECT_EQ(world.settings->getBool(kShowRightPanelKey), true);
    // Released at the x of the last move, so the stored width is the one just checked.
    mouse(QEvent::MouseButtonRelease, 340, Qt::NoButton);
    EXPECT_FALSE(page._panelResizing.value());
    EXPECT_EQ(world.settings->getDouble(kRightPanelWidthKey), 680);
    EXPECT_EQ(page.rightPanel()->width(), 680);
    // Hides the list once more, so that the stored flag is false for the next page.
    page.toggleButton()->click();
  }
  // A new page starts hidden with the stored width.
  AppVideoPreviewPage again;
  // This page is never built: the constructor alone reads the stored values.
  EXPECT_FALSE(again._showRightPanel.value());
  EXPECT_DOUBLE_EQ(again._rightPanelWidth.value(), 680);
}

TEST_F(LiveViewsTest, PageWithoutSettingsBoxUsesTheDefaultsAndWritesNothing) {
  LiveLogicWorld bare;
  // Emptied before the controller is made, so its services get a null settings box from the start.
  bare.settings.reset();
  auto& boxless = bare.makeController();
  // Replaces the fixture's controller in the locator, so the page finds the one without a box.
  core::Locator::global().putRef<AppVideoPreviewLogic>(boxless);
  ASSERT_EQ(boxless.services().settingsBox, nullptr);
  AppVideoPreviewPage page;
  page.build();
  page.resize(2400, 800);
  page.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(page.rightPanel()->width(), 672);
  // Hiding still works for the running page although nothing can be stored.
  page.toggleButton()->click();
  EXPECT_FALSE(page._showRightPanel.value());
  // The fixture's own box still exists, so this also shows that the page does not reach for
  // another box.
  EXPECT_FALSE(world.settings->contains(kShowRightPanelKey));
}

TEST_F(LiveViewsTest, ToggleMovesOverTheListEdgeWithTheClock) {
  core::FakeClock clock;
  // Installed before the page is built, so its animation runs on the fake time and moves only when
  // the test advances the clock.
  core::ScopedClock installed(clock);
  AppVideoPreviewPage page;
  page.build();
  page.resize(1000, 600);
  page.show();
  QCoreApplication::processEvents();
  QToolButton* toggle = page.toggleButton();
  // Shown: (550 − 10) from the right edge, vertically centred.
  EXPECT_EQ(toggle->geometry(), QRect(1000 - 540 - 12, (600 - 104) / 2, 12, 104));
  toggle->click();
  // Partway through the move the button must lie strictly between its two ends, x = 448 and x =
  // 988, which rules out a jump.
  clock.advance(90ms);
  EXPECT_GT(toggle->x(), 1000 - 540 - 12);
  EXPECT_LT(toggle->x(), 1000 - 12);
  // 190 ms have passed by now and the move is over, so the end position is compared exactly.
  clock.advance(100ms);
  EXPECT_EQ(toggle->x(), 1000 - 12) << "at the window's right edge once hidden";
}

TEST_F(LiveViewsTest, DropCellsFollowThePageAndTheCellStates) {
  // Nine cells to a page: page 1 holds the global indexes 9 to 17, so page index 4 is cell 13.
  state().currentLayoutMode.set(LayoutMode::grid3x3);
  TheLift lift(*controller);
  lift.resize(1280, 760);
  lift.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(lift.dropOverlay()->isVisible()) << "no drag, no drop cells";

  state().currentPage.set(1);
  setCell(9, 5);                                                   // live
  setCell(10, -7);                                                 // broken, keeps its place
  setWaiting(11, "Gate", LivePreviewWaitingReason::connecting);    // waiting
  setTimedOut(12, "Yard");                                         // timed out
  // The payload in the state is what opens the overlay. It shows within this call, so no events
  // are processed before the next check.
  state().draggingLivePayload.set(LivePreviewDragPayload{"CAM9", "Yard", std::nullopt, false, false});
  LiveDropOverlay* overlay = lift.dropOverlay();
  ASSERT_TRUE(overlay->isVisible());
  struct Row {
    int pageIndex, global;
    bool available, occupied;
  };
  // Only an empty cell is available. Occupied is true for the live cell alone; a broken, waiting
  // or ended cell refuses the drop without counting as occupied.
  for (const Row& row : {Row{0, 9, false, true}, Row{1, 10, false, false}, Row{2, 11, false, false},
                         Row{3, 12, false, false}, Row{4, 13, true, false}, Row{8, 17, true, false}}) {
    SCOPED_TRACE(row.pageIndex);
    LiveDropTargetCell* cell = overlay->cellAt(row.pageIndex);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->globalIndex(), row.global) << "shown as " << row.global + 1;
    EXPECT_EQ(cell->available(), row.available);
    EXPECT_EQ(cell->occupied(), row.occupied);
    EXPECT_EQ(cell->cursor().shape(), row.available ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
    // Each lies over the grid's cell.
    EXPECT_EQ(cell->geometry(), lift.grid()->cellRect(row.pageIndex).toAlignedRect());
  }
  // A refused cell looks stronger when a live picture is in it: an alpha of 0.14 against 0.08 for
  // the others.
  EXPECT_EQ(overlay->cellAt(0)->look().fill.alphaF(), dropCellLook(false, true, false).fill.alphaF());
  EXPECT_NEAR(dropCellLook(false, true, false).fill.alphaF(), 0.14, 0.01);
  EXPECT_NEAR(dropCellLook(false, false, false).fill.alphaF(), 0.08, 0.01);

  // Only an available cell takes the payload, and turns green while it is over it.
  const auto mime = payloadMime();
  // One cell that refuses and one that accepts go through the same steps, and both answers have to
  // agree with available().
  for (int pageIndex : {0, 4}) {
    LiveDropTargetCell* cell = overlay->cellAt(pageIndex);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    send(cell, enter);
    EXPECT_EQ(enter.isAccepted(), cell->available());
    EXPECT_EQ(cell->draggedOver(), cell->available());
  }
  // No leave event was sent, so cell 4 still counts as dragged over.
  EXPECT_EQ(overlay->cellAt(4)->look().borderWidth, 2);
  QTest::qWait(150);  // the cell has eased into green
  testsupport::grabWidgetPng(&lift, "live_drop_overlay_grid3x3_page1");

  // The last page of grid3x3 reaches past 63: those cells refuse everything and carry 0.
  state().currentPage.set(7);
  // Seven full pages of nine make 63, so the first cell is the last valid index and the second
  // would be 64, which becomes -1.
  EXPECT_EQ(overlay->cellAt(0)->globalIndex(), 63);
  EXPECT_EQ(overlay->cellAt(1)->globalIndex(), -1);
  EXPECT_FALSE(overlay->cellAt(1)->available());
}

TEST_F(LiveViewsTest, ADropCellEasesIntoItsNewLookOverATenthOfASecond) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  state().currentLayoutMode.set(LayoutMode::single);
  state().draggingLivePayload.set(LivePreviewDragPayload{"CAM9", "Yard", std::nullopt, false, false});
  // The overlay is made without a lift or a grid around it; the layout and the payload in the
  // state are enough for its cells.
  LiveDropOverlay overlay(*controller);
  LiveDropTargetCell* cell = overlay.cellAt(0);
  ASSERT_TRUE(cell && cell->available());
  // The arguments are available, occupied and dragged over, in this order; only the last one
  // differs between blue and green.
  const DropCellLook blue = dropCellLook(true, false, false), green = dropCellLook(true, false, true);
  // A new cell starts in its look at once; easing happens only from one look to another.
  EXPECT_EQ(cell->shownLook().fill, blue.fill);
  const auto mime = payloadMime();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  send(cell, enter);
  clock.advance(50ms);
  // Halfway, the shown alpha lies strictly between the two looks, so the colour neither jumps nor
  // waits.
  EXPECT_GT(cell->shownLook().fill.alphaF(), blue.fill.alphaF());
  EXPECT_LT(cell->shownLook().fill.alphaF(), green.fill.alphaF());
  clock.advance(50ms);
  // Exactly 100 ms have passed, and the colour must equal the target with no rounding left over
  // from the easing.
  EXPECT_EQ(cell->shownLook().fill, green.fill);
  EXPECT_EQ(cell->shownLook().borderWidth, 2);
}

TEST_F(LiveViewsTest, AFailedDropSaysSoAndEndsTheOverlay) {
  state().currentLayoutMode.set(LayoutMode::grid2x2);
  TheLift lift(*controller);
  lift.resize(800, 500);
  lift.show();
  // The window is made active so that the message is likely to appear in this lift, where the
  // labels are searched below.
  lift.activateWindow();
  (void)QTest::qWaitForWindowActive(&lift);
  state().draggingLivePayload.set(LivePreviewDragPayload{"CAM9", "Yard", std::nullopt, false, false});
  LiveDropTargetCell* cell = lift.dropOverlay()->cellAt(2);
  ASSERT_TRUE(cell && cell->available());
  const auto mime = payloadMime();
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  deliver(cell, drop);  // the controller answers failed: the device list has no CAM9
  // Accepting only says that the cell took the payload. The result comes later, so a failed start
  // does not turn the drop into a refused one.
  EXPECT_TRUE(drop.isAccepted());
  // The overlay hangs on the payload, so the failed answer has to clear it; otherwise the drop
  // cells would stay over the grid.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state().draggingLivePayload.value(); }, 2000));
  EXPECT_FALSE(lift.dropOverlay()->isVisible());
  // The search also returns hidden labels, so the check below asks for visibility as well as for
  // the text.
  const auto snacks = lift.findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(snacks.begin(), snacks.end(), [](QLabel* label) {
    return label->text() == QStringLiteral("拖放开播失败") && label->isVisible();
  })) << "the snack message on the panel's window";

  // Anything else dropped is refused.
  state().draggingLivePayload.set(LivePreviewDragPayload{"CAM9", "Yard", std::nullopt, false, false});
  QMimeData text;
  // The text names the same device, but plain text is not the payload format, and that alone
  // decides.
  text.setText(QStringLiteral("CAM9"));
  QDropEvent other(QPointF(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  deliver(lift.dropOverlay()->cellAt(2), other);
  EXPECT_FALSE(other.isAccepted());
  // A refused drop leaves the payload in place, so the drag goes on and the cells stay.
  EXPECT_TRUE(state().draggingLivePayload.value());
}

TEST_F(LiveViewsTest, PerformanceModeShowsThePageTextureOrASpinnerAndNoDropCells) {
  // Set before the lift is made, which therefore has to read the mode while it builds and not only
  // on a change.
  state().performanceModeShowSubWidgets.set(false);
  state().currentLayoutMode.set(LayoutMode::grid2x2);
  TheLift lift(*controller);
  lift.resize(960, 600);
  lift.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(lift.liveLayers()->isVisible());
  EXPECT_TRUE(lift.performanceView()->isVisible());
  EXPECT_FALSE(lift.performanceView()->shownTexture()) << "page scene not registered (-1)";
  // Another negative id: it also counts as no texture, and the spinner stays.
  state().setPageTexture(LayoutMode::grid2x2, 0, -2);
  EXPECT_FALSE(lift.performanceView()->shownTexture());
  state().draggingLivePayload.set(LivePreviewDragPayload{"CAM9", "Yard", std::nullopt, false, false});
  // isVisibleTo() looks at the overlay's own chain up to the lift, so the answer does not depend
  // on whether the window itself is shown.
  EXPECT_FALSE(lift.dropOverlay()->isVisibleTo(&lift)) << "nothing can be dropped in performance mode";
  testsupport::grabWidgetPng(&lift, "live_performance_mode_waiting_for_scene");
  state().setPageTexture(LayoutMode::grid2x2, 0, int64_t{1} << 32);
  // The id goes beyond 32 bits and must come back whole; cut to 32 bits it would be 0.
  EXPECT_EQ(lift.performanceView()->shownTexture(), int64_t{1} << 32);

  state().performanceModeShowSubWidgets.set(true);
  EXPECT_TRUE(lift.liveLayers()->isVisible());
  // The payload was set while the layers were hidden and is still there, so the drop cells appear
  // without a new drag.
  EXPECT_TRUE(lift.dropOverlay()->isVisible());
}

TEST_F(LiveViewsTest, WaitingAndEndedCellsByTierAndLayout) {
  struct Row {
    // The tier follows the density of the layout; a row without a picture name is checked but not
    // grabbed.
    LayoutMode layout;
    SlotOverlayTierName tier;
    const char* shot;
  };
  // One lift serves all rows, so each step also tests the change from the layout before it.
  TheLift lift(*controller);
  lift.resize(1280, 760);
  lift.show();
  for (const Row& row : {Row{LayoutMode::grid4x4, SlotOverlayTierName::normal, "live_slots_normal_grid4x4"},
                         Row{LayoutMode::grid5x5, SlotOverlayTierName::compact, "live_slots_compact_grid5x5"},
                         Row{LayoutMode::grid6x6, SlotOverlayTierName::compact, nullptr},
                         Row{LayoutMode::grid7x7, SlotOverlayTierName::dense, nullptr},
                         Row{LayoutMode::grid8x8, SlotOverlayTierName::dense, "live_slots_dense_grid8x8"},
                         Row{LayoutMode::layout13, SlotOverlayTierName::normal, nullptr}}) {
    SCOPED_TRACE(layoutModeText(row.layout));
    EXPECT_EQ(slotOverlayTier(row.layout).name, row.tier);
    // Slots of the last row would otherwise stay, and the check that empty maps show no layer
    // could not hold.
    state().livePreviewWaitingSlots.set({});
    state().livePreviewTimedOutSlots.set({});
    state().currentLayoutMode.set(row.layout);
    EXPECT_FALSE(lift.waitingOverlay()->isVisible()) << "both maps empty: no layer";
    EXPECT_FALSE(lift.timedOutOverlay()->isVisible());
    setWaiting(0, "Front door camera", LivePreviewWaitingReason::waking);
    setWaiting(1, "", LivePreviewWaitingReason::connecting);
    setTimedOut(2, "Garden camera");
    setTimedOut(3, "");
    setWaiting(3, "Both", LivePreviewWaitingReason::connecting);  // the ended cell wins
    // The last cell has index 63. This key belongs to no cell of any layout, and the layers have
    // to cope with it.
    setTimedOut(64, "Beyond the list");
    QCoreApplication::processEvents();
    LiveSlotCell* waking = lift.waitingOverlay()->cellAt(0);
    ASSERT_TRUE(waking);
    EXPECT_EQ(waking->status(), QStringLiteral("正在唤醒设备..."));
    EXPECT_EQ(lift.waitingOverlay()->cellAt(1)->status(), QStringLiteral("正在连接设备..."));
    // A slot without a title leaves that line empty; no other text takes its place.
    EXPECT_TRUE(lift.waitingOverlay()->cellAt(1)->title().isEmpty());
    // Cell 3 is in both maps, and drawing both would put two cells over each other.
    EXPECT_FALSE(lift.waitingOverlay()->cellAt(3));
    ASSERT_TRUE(lift.timedOutOverlay()->cellAt(3));
    EXPECT_EQ(lift.timedOutOverlay()->cellAt(3)->status(), QStringLiteral("预览已结束"));
    EXPECT_EQ(lift.timedOutOverlay()->cellAt(2)->geometry(), lift.grid()->cellRect(2).toAlignedRect());
    // The content may shrink to fit a small cell but is never enlarged beyond its normal size.
    EXPECT_LE(waking->contentScale(), 1.0);
    // Even in the dense tier an ended cell must keep a button that can be hit.
    EXPECT_FALSE(lift.timedOutOverlay()->cellAt(2)->continueButtonRect().isEmpty());
    if (row.shot) testsupport::grabWidgetPng(&lift, row.shot);
  }
  // layout13: page index 5 is the large centre cell, 4 and 7 on its left, 6 and 8 on its right.
  state().livePreviewTimedOutSlots.set({});
  // The lift is still in layout13 from the last row. The waiting slots left over are 0, 1 and 3,
  // so they do not cover any of these five.
  for (int g : {4, 5, 6, 7, 8}) setTimedOut(g, "C" + std::to_string(g));
  const auto geometryOf = [&](int k) { return lift.timedOutOverlay()->cellAt(k)->geometry(); };
  // The centre cell is about two small cells wide; the 4 pixels leave room for gaps and rounding.
  EXPECT_GT(geometryOf(5).width(), 2 * geometryOf(4).width() - 4);
  EXPECT_LT(geometryOf(4).right(), geometryOf(5).left());
  EXPECT_LT(geometryOf(7).right(), geometryOf(5).left());
  EXPECT_GT(geometryOf(6).left(), geometryOf(5).right());
  EXPECT_GT(geometryOf(8).left(), geometryOf(5).right());
  testsupport::grabWidgetPng(&lift, "live_slots_ended_layout13");
}

TEST_F(LiveViewsTest, AWaitingCellLetsThePointerThroughAndAnEndedCellTakesIt) {
  state().currentLayoutMode.set(LayoutMode::grid2x2);
  TheLift lift(*controller);
  lift.resize(800, 450);
  lift.show();
  lift.activateWindow();
  (void)QTest::qWaitForWindowActive(&lift);
  setWaiting(0, "Gate", LivePreviewWaitingReason::connecting);
  setTimedOut(1, "Yard");
  QCoreApplication::processEvents();
  const QPoint waitingCentre = lift.grid()->cellRect(0).center().toPoint();
  // A few pixels inside the corner, away from the button, so the test shows that the whole ended
  // cell takes the click and not just its button.
  const QPoint endedCorner = lift.grid()->cellRect(1).topLeft().toPoint() + QPoint(6, 6);
  const auto owner = [&](QPoint at) { return cellOwnerAt(lift, at); };
  EXPECT_TRUE(qobject_cast<video_grid::VideoCell*>(owner(waitingCentre))) << "the grid cell beneath takes the click";
  EXPECT_TRUE(qobject_cast<LiveSlotCell*>(owner(endedCorner))) << "the ended cell covers its grid cell";
  // Cell 3 has no slot, so it serves as the plain case for comparison.
  EXPECT_TRUE(qobject_cast<video_grid::VideoCell*>(owner(lift.grid()->cellRect(3).center().toPoint())));

  // "继续播放" answered false: "播放失败" once per press, the cell stays.
  LiveSlotCell* ended = lift.timedOutOverlay()->cellAt(1);
  // The rectangle is in the cell's own coordinates, which is what mouseClick expects.
  const QPoint press = ended->continueButtonRect().center().toPoint();
  QTest::mouseClick(ended, Qt::LeftButton, Qt::NoModifier, press);
  // Counts the visible messages, so a message shown twice for one press fails the test too.
  const auto snackShown = [&] {
    const auto labels = lift.findChildren<QLabel*>();
    return std::count_if(labels.begin(), labels.end(), [](QLabel* label) {
      return label->text() == QStringLiteral("播放失败") && label->isVisible();
    });
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return snackShown() == 1; }, 2000));
  // The same pointer as before: the failed attempt has not rebuilt the cell.
  EXPECT_EQ(lift.timedOutOverlay()->cellAt(1), ended);
  testsupport::grabWidgetPng(&lift, "live_slots_grid2x2_waiting_and_ended");
}

// A reconnecting cell (a broken cell whose device the page connects again) shows the
// waiting cell with a "重试": a click on the button asks for the next attempt at once
// (here the part has nothing to retry, so nothing changes), a click anywhere else in the
// cell reaches the grid cell beneath; a waiting or ended slot of the same cell wins.
TEST_F(LiveViewsTest, AReconnectingCellOffersItsRetryAndLetsThePointerThroughElsewhere) {
  state().currentLayoutMode.set(LayoutMode::grid2x2);
  TheLift lift(*controller);
  lift.resize(800, 450);
  lift.show();
  lift.activateWindow();
  (void)QTest::qWaitForWindowActive(&lift);
  // Cells 0 and 2 cover the two status lines; cell 1 also gets an ended slot below to test which
  // of them wins.
  state().liveReconnectingSlots.set({{0, LiveReconnectingSlot{"CAM1", 0, "Front door", LivePreviewWaitingReason::connecting}},
                                     {2, LiveReconnectingSlot{"BAT1", 0, "Garage", LivePreviewWaitingReason::waking}},
                                     {1, LiveReconnectingSlot{"CAM2", 0, "Yard", LivePreviewWaitingReason::connecting}}});
  setTimedOut(1, "Yard");
  QCoreApplication::processEvents();
  // A reconnecting cell is made of two layers: this one carries the button, and the waiting layer
  // beneath draws the spinner and the lines. Both report the same kind.
  LiveSlotCell* cell = lift.reconnectingOverlay()->cellAt(0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->kind(), SlotCellKind::reconnecting);
  EXPECT_EQ(cell->status(), QStringLiteral("正在连接设备..."));
  EXPECT_EQ(lift.reconnectingOverlay()->cellAt(2)->status(), QStringLiteral("正在唤醒设备..."));
  EXPECT_FALSE(lift.reconnectingOverlay()->cellAt(1)) << "the ended cell wins";
  ASSERT_TRUE(lift.waitingOverlay()->cellAt(0)) << "its spinner and lines, beneath the button";
  EXPECT_EQ(lift.waitingOverlay()->cellAt(0)->kind(), SlotCellKind::reconnecting);
  ASSERT_FALSE(cell->retryButtonRect().isEmpty());
  // Each kind offers its own button: here there is a retry and nothing to continue.
  EXPECT_TRUE(cell->continueButtonRect().isEmpty());

  const auto owner = [&](QPoint at) { return cellOwnerAt(lift, at); };
  const QPoint corner = lift.grid()->cellRect(0).topLeft().toPoint() + QPoint(6, 6);
  EXPECT_TRUE(qobject_cast<video_grid::VideoCell*>(owner(corner))) << "the grid cell takes a click beside the button";
  // The button rectangle is in cell coordinates, while the helper wants a point of the layers, so
  // it is mapped first.
  const QPoint button = cell->mapTo(lift.liveLayers(), cell->retryButtonRect().center().toPoint());
  EXPECT_EQ(owner(button), cell) << "the button takes its click";
  QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->retryButtonRect().center().toPoint());
  QCoreApplication::processEvents();
  // The slot is unchanged, so the same widget stays and no new one is made under the pointer.
  EXPECT_EQ(lift.reconnectingOverlay()->cellAt(0), cell);
  testsupport::grabWidgetPng(&lift, "live_slots_grid2x2_reconnecting");
}

// A language change turns the shown waiting and ended cells in place: their status line,
// buttons and accessible names are read in the new language and the cells stay.
TEST_F(LiveViewsTest, WaitingAndEndedCellsFollowALanguageChangeInPlace) {
  state().currentLayoutMode.set(LayoutMode::grid2x2);
  TheLift lift(*controller);
  lift.resize(960, 600);
  lift.show();
  setWaiting(0, "Front door", LivePreviewWaitingReason::waking);
  setTimedOut(1, "Garden");
  QCoreApplication::processEvents();
  LiveSlotCell* waiting = lift.waitingOverlay()->cellAt(0);
  LiveSlotCell* ended = lift.timedOutOverlay()->cellAt(1);
  ASSERT_TRUE(waiting && ended);
  // Kept from before the change, as the cell stays the same object and measures its button anew.
  const QRectF chineseButton = ended->continueButtonRect();
  // The locale is static and outlives the test, so it has to be put back at the end.
  const auto previous = shell::AppTranslationService::currentLocale();
  // The locale is set before the event goes out, because the cells read their texts again when the
  // event reaches them.
  const auto turn = [&](const std::optional<shell::UiLocale>& locale) {
    shell::AppTranslationService::setCurrentLocale(locale);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&lift, &change);
    QCoreApplication::processEvents();
  };
  turn(shell::UiLocale{"en", "", ""});
  EXPECT_EQ(lift.waitingOverlay()->cellAt(0), waiting);
  EXPECT_EQ(lift.timedOutOverlay()->cellAt(1), ended);
  EXPECT_EQ(waiting->status(), shell::trKey("正在唤醒设备..."));
  // Without this check a missing translation would pass, since the key would then equal the text
  // shown.
  EXPECT_NE(waiting->status(), QStringLiteral("正在唤醒设备..."));
  EXPECT_EQ(ended->accessibleName(), QStringLiteral("Garden ") + shell::trKey("预览已结束"));
  EXPECT_NE(ended->continueButtonRect(), chineseButton) << "the button is measured for its English label";
  // Searches the whole lift for Chinese left behind. The titles set above are English, so they
  // cannot cause a hit.
  const QStringList left = testsupport::chineseTexts(&lift);
  EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
  testsupport::grabWidgetPng(&lift, "live_slots_english");
  // Restores the language and also tests the way back, which the cells must follow just as well.
  turn(previous);
  EXPECT_EQ(ended->accessibleName(), QStringLiteral("Garden 预览已结束"));
}

TEST(MeasureSizeTest, ReportsAfterTheFrameOnlyOnChangeAndZeroWhenTheChildGoes) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  std::vector<QSize> reports;
  // The callback only collects sizes, so the list shows both their order and how often a report
  // was made.
  MeasureSize box([&](QSize size) { reports.push_back(size); }, new QWidget);
  box.resize(200, 100);
  box.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(reports.empty()) << "nothing within the frame";
  // Advancing by 0 ms is enough: the report is due right after the frame, without any delay of its
  // own.
  clock.advance(0ms);
  ASSERT_EQ(reports, std::vector<QSize>{QSize(200, 100)});
  box.resize(200, 100);
  clock.advance(1ms);
  EXPECT_EQ(reports.size(), 1u) << "an unchanged size reports nothing";
  box.resize(300, 120);
  QCoreApplication::processEvents();
  clock.advance(1ms);
  EXPECT_EQ(reports.back(), QSize(300, 120));
  // The box itself keeps its 300 x 120; the report is about the child, and without one the size is
  // zero.
  box.setChild(nullptr);
  clock.advance(1ms);
  EXPECT_EQ(reports.back(), QSize(0, 0));
  // Three reports in all: 200 x 100, 300 x 120 and 0 x 0. The repeated size added none.
  EXPECT_EQ(reports.size(), 3u);
}

}  // namespace
}  // namespace pages::live_logic_test
