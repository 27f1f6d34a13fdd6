/*
 * Drives the cells of a grid with synthetic mouse, wheel, hover and drop events while a fake clock
 * decides when holds and delays run out. The fixture builds a demo owner whose viewport callbacks
 * and drag start are replaced by recorders, so the tests read what the grid asked for without a
 * player or a native drag. Zoom state is kept per texture id, whereas viewport calls name a global
 * index; several tests move or remove ids to check that the two stay in step. After a change the
 * tests advance the clock, often by 0 ms, before they look at the recorded calls.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QTest>

#include "core/fake_clock.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_grid_demo.h"

namespace video_grid {
namespace gesture_test {

using namespace std::chrono_literals;

// One record for both callbacks, kept in one list so that their order is preserved. A reset
// carries no transform and is stored with scale 1 and offsets 0; for a transform, x and y are
// fractions of the cell's content size.
struct ViewportCall {
  bool reset;
  int mode;
  int layoutType;
  int64_t globalIndex;
  double scale;
  double x;
  double y;
};

// A grid owner with a fake clock, recording drags started and viewport calls.
class GridGestureTest : public ::testing::Test {
 protected:
  // The callbacks are installed while the demo is constructed, so calls made during the first
  // layout are recorded too; tests that count calls clear the list first.
  void SetUp() override {
    demo_ = std::make_unique<VideoGridDemo>(VideoGridDemo::Options{
        DesktopPlayMode::livePlayMode, nullptr, false, [this](VideoGridConfig& config) {
          config.onSceneItemViewportTransform = [this](int m, int l, int64_t g, double s, double x, double y) {
            calls_.push_back({false, m, l, g, s, x, y});
            return true;
          };
          config.onResetSceneItemViewportTransform = [this](int m, int l, int64_t g) {
            calls_.push_back({true, m, l, g, 1, 0, 0});
            return true;
          };
        }});
    demo_->resize(1280, 720);
    demo_->show();
    for (int64_t id : {2027, 2028, 2029, 2030}) (void)demo_->stateOf(id);  // keyed by texture id
    demo_->textureIds.assign({2027, 2028, 2029, 2030});
    // Takes the place of a real drag, which would run its own event loop and block the test. The
    // data is kept so that dropOn() can deliver it later.
    demo_->grid()->runDrag = [this](VideoCell* source, std::unique_ptr<QMimeData> data, const QPixmap&) {
      dragSource_ = source->globalIndex();
      dragData_ = std::move(data);
    };
    // Runs work that is already due without letting time pass.
    clock_.advance(0ms);
  }

  VideoCell* cell(int position) { return demo_->grid()->cellAtPosition(position); }

  // Leaves the button down. A test that goes on using the cell has to send the release itself.
  void holdPrimary(int position, std::chrono::milliseconds hold) {
    QTest::mousePress(cell(position), Qt::LeftButton, {}, cell(position)->rect().center());
    clock_.advance(hold);
  }

  // Needs dragData_ from a started drag or from the test. The events merely point to the data, so
  // the fixture keeps it and can drop it more than once.
  void dropOn(int position) {
    VideoCell* target = cell(position);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, dragData_.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, dragData_.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  }

  // A delta of 120 is one notch of a usual wheel. A negative x in the point selects the centre;
  // other points are sent as they are, even outside the cell, because the event goes straight to
  // the target.
  void wheel(int position, int delta, QPoint at = QPoint(-1, -1)) {
    VideoCell* target = cell(position);
    if (at.x() < 0) at = target->rect().center();
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
  }

  core::FakeClock clock_;
  // Declared between the clock and the demo: members are destroyed in reverse, so the grid is both
  // built and torn down while the fake clock is installed.
  core::ScopedClock installed_{clock_};
  std::unique_ptr<VideoGridDemo> demo_;
  std::vector<ViewportCall> calls_;
  // Index 0 is a valid source, so "no drag started" needs an empty value.
  std::optional<int64_t> dragSource_;
  std::unique_ptr<QMimeData> dragData_;
};

// Covers the whole path from hold to swap. 299 ms is just too short and one more millisecond
// reaches the threshold of 300; the drop on 3 then exchanges ids 2027 and 2030 in the owner's
// list.
TEST_F(GridGestureTest, AHeldCellDropsOntoAnotherAsASwap) {
  holdPrimary(0, 299ms);
  EXPECT_FALSE(dragSource_) << "not yet held for 300 ms";
  clock_.advance(1ms);
  ASSERT_EQ(dragSource_, std::optional<int64_t>(0));
  ASSERT_TRUE(dragData_->hasFormat(kCellDragMimeType));
  dropOn(3);
  EXPECT_EQ(demo_->swaps, (std::vector<std::pair<int64_t, int64_t>>{{0, 3}}));
  EXPECT_EQ(demo_->textureIds.value(), (std::vector<int64_t>{2030, 2028, 2029, 2027})) << "the owner swapped";
}

TEST_F(GridGestureTest, NoSwapOntoItselfForAZoomedCellOrInTheSingleLayout) {
  // Dropping a cell on itself.
  holdPrimary(1, 300ms);
  ASSERT_EQ(dragSource_, std::optional<int64_t>(1));
  // The replaced drag returns at once, so the press is still open and is ended here. The data
  // outlives the release and can be dropped.
  QTest::mouseRelease(cell(1), Qt::LeftButton, {}, cell(1)->rect().center());
  dropOn(1);
  EXPECT_FALSE(cell(1)->dropHighlighted());
  EXPECT_TRUE(demo_->swaps.empty());

  // A released press starts nothing.
  dragSource_.reset();
  QTest::mousePress(cell(2), Qt::LeftButton, {}, cell(2)->rect().center());
  clock_.advance(100ms);
  QTest::mouseRelease(cell(2), Qt::LeftButton, {}, cell(2)->rect().center());
  // 600 ms have passed since the press, twice the hold time, so a timer that survived the release
  // would have started a drag by now.
  clock_.advance(500ms);
  EXPECT_FALSE(dragSource_);

  // A zoomed cell pans instead; once reset it drags again.
  wheel(2, 120);
  // Without this check the missing drag below could simply mean that the wheel had no effect.
  ASSERT_TRUE(cell(2)->state()->isDisplayZoomed());
  holdPrimary(2, 400ms);
  EXPECT_FALSE(dragSource_);
  QTest::mouseRelease(cell(2), Qt::LeftButton, {}, cell(2)->rect().center());
  (void)cell(2)->state()->resetDisplayTransform();
  holdPrimary(2, 300ms);
  EXPECT_EQ(dragSource_, std::optional<int64_t>(2));
  QTest::mouseRelease(cell(2), Qt::LeftButton, {}, cell(2)->rect().center());

  // The single layout has neither a drag nor a drop target.
  demo_->layoutMode.set(LayoutMode::single);
  dragSource_.reset();
  holdPrimary(0, 400ms);
  EXPECT_FALSE(dragSource_);
  EXPECT_FALSE(cell(0)->acceptDrops());
  auto data = std::make_unique<QMimeData>();
  // The data names cell 2 while the drop goes to cell 0, so the refusal comes from the layout and
  // not from the rule against dropping a cell on itself.
  data->setData(kCellDragMimeType, "2");
  dragData_ = std::move(data);
  dropOn(0);
  EXPECT_TRUE(demo_->swaps.empty());
  // Nor while the owner switched drag and drop off.
  demo_->layoutMode.set(LayoutMode::grid2x2);
  // In the 2x2 layout the same data would be a valid swap of 2 and 0, so this switch is the one
  // thing left to refuse it.
  demo_->grid()->enableDragDrop.set(false);
  dropOn(0);
  EXPECT_TRUE(demo_->swaps.empty());
}

TEST_F(GridGestureTest, PerformanceModeSendsOneViewportCallPerWheelStepThatChangesSomething) {
  demo_->grid()->isPerformance.set(true);
  clock_.advance(0ms);
  // Drops the calls caused by switching the mode, so the count below belongs to the wheel alone.
  calls_.clear();
  wheel(1, 120);
  ASSERT_EQ(calls_.size(), 1u);
  // The call carries the offset as a fraction of this size, which makes it independent of the
  // window's pixels, while the state keeps it in pixels.
  const QSizeF size = cell(1)->contentRect().size();
  EXPECT_FALSE(calls_[0].reset);
  EXPECT_EQ(calls_[0].mode, 0);
  EXPECT_EQ(calls_[0].layoutType, 1);
  EXPECT_EQ(calls_[0].globalIndex, 1);
  EXPECT_DOUBLE_EQ(calls_[0].scale, 1.12);
  const QPointF offset = cell(1)->state()->displayOffset.value();
  EXPECT_DOUBLE_EQ(calls_[0].x, offset.x() / size.width());
  EXPECT_DOUBLE_EQ(calls_[0].y, offset.y() / size.height());
  // From 1.12, another 15 steps reach the limit, as 1.12 to the power of 16 is about 6.13 and is
  // cut to 6; the remaining steps change nothing.
  for (int i = 0; i < 30; ++i) wheel(1, 120);
  EXPECT_DOUBLE_EQ(cell(1)->state()->displayScale.value(), 6.0);
  const size_t atMax = calls_.size();
  wheel(1, 120);
  EXPECT_EQ(calls_.size(), atMax) << "a step that changes nothing sends nothing";
  wheel(1, 120, QPoint(cell(1)->width() + 50, 10));
  EXPECT_EQ(calls_.size(), atMax) << "outside the cell";
  while (cell(1)->state()->isDisplayZoomed()) wheel(1, -120);
  // The way back to scale 1 ends in a reset call and not in a transform with scale 1.
  EXPECT_TRUE(calls_.back().reset) << "zooming out to 1 resets the item";
  EXPECT_EQ(calls_.back().globalIndex, 1);
}

TEST_F(GridGestureTest, ACellThatLosesItsVideoIsResetOnceAndNotOnRebuilds) {
  demo_->grid()->isPerformance.set(true);
  clock_.advance(0ms);
  wheel(1, 120);
  calls_.clear();
  // A negative id counts as a lost video just as 0 does. The zoom belongs to 2028, so it is looked
  // up under that id below.
  demo_->textureIds.update([](std::vector<int64_t>& ids) { ids[1] = -2028; });
  clock_.advance(0ms);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(calls_[0].reset);
  EXPECT_EQ(calls_[0].globalIndex, 1);
  EXPECT_FALSE(demo_->stateOf(2028).isDisplayZoomed()) << "its zoom is dropped";
  // Repeated notifications and a selection change must not look like another loss.
  for (int i = 0; i < 3; ++i) {
    demo_->textureIds.refresh();
    demo_->selectedVideoItems.assign({1});
    clock_.advance(0ms);
  }
  EXPECT_EQ(calls_.size(), 1u) << "no reset on rebuilds";
  // Its video returns and is lost again: one more reset.
  demo_->textureIds.update([](std::vector<int64_t>& ids) { ids[1] = 2028; });
  // Both updates come before the clock moves, yet the return and the second loss still count: the
  // total goes from 1 to 2.
  demo_->textureIds.update([](std::vector<int64_t>& ids) { ids[1] = 0; });
  clock_.advance(0ms);
  EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(GridGestureTest, AZoomedCellMovedBySwapIsResetAtItsOldPlaceAndAppliedAtItsNew) {
  demo_->grid()->isPerformance.set(true);
  clock_.advance(0ms);
  wheel(0, 120);
  calls_.clear();
  demo_->textureIds.assign({2030, 2028, 2029, 2027});  // the owner swapped 0 and 3
  clock_.advance(0ms);
  bool resetOld = false;
  bool appliedNew = false;
  // The checks look for the two calls anywhere in the list, so neither their order nor additional
  // calls matter.
  for (const ViewportCall& call : calls_) {
    resetOld |= call.reset && call.globalIndex == 0;
    // The video 2027 is now at index 3 and its scale must arrive there unchanged, hence the exact
    // comparison.
    appliedNew |= !call.reset && call.globalIndex == 3 && call.scale == 1.12;
  }
  EXPECT_TRUE(resetOld);
  EXPECT_TRUE(appliedNew);
  EXPECT_TRUE(demo_->stateOf(2027).isDisplayZoomed()) << "the zoom follows the video";
}

TEST_F(GridGestureTest, NormalModeNeverCallsTheViewport) {
  calls_.clear();
  wheel(1, 120);
  EXPECT_TRUE(cell(1)->state()->isDisplayZoomed());
  // On a zoomed cell this press and move is a pan, the second gesture that could reach the
  // viewport.
  QTest::mousePress(cell(1), Qt::LeftButton, {}, cell(1)->rect().center());
  QTest::mouseMove(cell(1), cell(1)->rect().center() + QPoint(30, 10));
  QTest::mouseRelease(cell(1), Qt::LeftButton, {}, cell(1)->rect().center() + QPoint(30, 10));
  demo_->textureIds.update([](std::vector<int64_t>& ids) { ids[1] = 0; });
  clock_.advance(0ms);
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(demo_->stateOf(2028).isDisplayZoomed()) << "the lost video's zoom is still dropped";
}

// Uses its own demo in record mode, with one video and one empty entry, and reports full screen
// requests into a local list.
TEST_F(GridGestureTest, TapsDoubleClicksAndHover) {
  std::vector<int64_t> fullScreen;
  VideoGridDemo demo({DesktopPlayMode::recordPlayMode, nullptr, false, [&](VideoGridConfig& config) {
                        config.onEnterFullscreen = [&](int64_t id) { fullScreen.push_back(id); };
                      }});
  demo.resize(640, 360);
  demo.textureIds.assign({2027, 0});
  QTest::mousePress(demo.grid()->cellAtPosition(1), Qt::LeftButton);
  EXPECT_EQ(demo.selectedVideoItems.value(), std::vector<int64_t>{1}) << "a tap without video still reports";
  // The double click on the empty cell must leave no trace: the list below holds just the id of
  // cell 0.
  QTest::mouseDClick(demo.grid()->cellAtPosition(1), Qt::LeftButton);
  QTest::mouseDClick(demo.grid()->cellAtPosition(0), Qt::LeftButton);
  EXPECT_EQ(fullScreen, std::vector<int64_t>{2027});
  VideoCell* cell = demo.grid()->cellAtPosition(0);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(cell, &enter);
  EXPECT_TRUE(cell->state()->isHovering.value());
  EXPECT_EQ(cell->gestureTooltip(), QString::fromUtf8("长按拖动")) << "not playing";
  // The hint about the right button for speed appears once the cell is playing.
  cell->state()->isPlaying.set(true);
  EXPECT_EQ(cell->gestureTooltip(), QString::fromUtf8("长按左键拖动/右键倍速"));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(cell, &leave);
  // Hover outlasts the leave event by 200 ms; 199 ms is checked as still inside that delay.
  clock_.advance(199ms);
  EXPECT_TRUE(cell->state()->isHovering.value());
  clock_.advance(1ms);
  EXPECT_FALSE(cell->state()->isHovering.value());
}

}  // namespace gesture_test
}  // namespace video_grid
