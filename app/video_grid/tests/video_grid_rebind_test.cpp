// A grid keeps its cells when its values change and shows exactly what a grid built
// afresh from the same values shows.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <QTest>

#include "core/fake_clock.h"
#include "engine/texture_registrar.h"
#include "engine/texture_view.h"
#include "video_grid/cell_overlay.h"
#include "video_grid/marquee_widget.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_grid_demo.h"

namespace video_grid {
namespace rebind_test {

// What a cell shows and how it takes the pointer, with its control state named by the
// owner's key (a grid's own fallback states differ between grids).
std::string describe(VideoGridDemo& demo, VideoCell* cell) {
  // Everything that tells two cells apart goes into one string, so a mismatch prints the differing
  // part. The cell's texture id and the id held by its texture view are written separately: a view
  // left on an old id shows up even when the cell's own id is right, and -1 stands for a cell
  // without a view.
  std::ostringstream out;
  out << "g" << cell->globalIndex() << " t" << cell->textureId() << " empty" << cell->isEmptySlot() << " drag"
      << cell->dragAllowed() << cell->acceptDrops() << " mouse" << cell->testAttribute(Qt::WA_TransparentForMouseEvents)
      << cell->hasMouseTracking() << " '" << cell->placeholderText().toStdString() << "' texture"
      << (cell->textureView() != nullptr ? cell->textureView()->textureId() : -1);
  std::string state = cell->state() == nullptr ? "none" : "own";
  for (const auto& [key, shared] : demo.controlStates.value()) {
    // States are matched by pointer, not by content. A state held in the owner's map under key
    // 2029 becomes "owner2029"; one that is not in the map stays "own", so two grids with separate
    // fallback states still compare equal.
    if (shared.get() == cell->state()) state = "owner" + std::to_string(key);
  }
  out << " state " << state;
  // A cell without an overlay adds nothing here, so a missing or surplus overlay by itself makes
  // the strings differ.
  if (CellOverlay* overlay = cell->overlay()) {
    const CellLayers& l = overlay->layers();
    out << " layers" << l.title << l.fullScreenButton << l.number << l.recording << l.controlBar << l.resetZoomButton
        << l.scrubBar << l.countdown << l.previewEnded << " bar";
    // Each button is written as its enum value followed by 1 or 0 for whether its widget exists,
    // which exposes a button the bar lists but never built.
    for (ControlButton b : overlay->barButtons()) out << static_cast<int>(b) << (overlay->button(b) != nullptr);
    out << " marquee" << (overlay->titleMarquee() != nullptr);
  }
  int shown = 0;
  // Children waiting for deleteLater are still found here, so only visible ones are counted; a
  // cell that drops a child must hide it at once to match a new cell. isVisible also needs shown
  // ancestors, so the count means something only once the window is shown.
  for (QWidget* child : cell->findChildren<QWidget*>()) shown += child->isVisible() ? 1 : 0;
  out << " shown" << shown;
  return out.str();
}

std::vector<std::string> describeAll(VideoGridDemo& demo, VideoLayoutManager* grid) {
  std::vector<std::string> cells;
  for (VideoCell* cell : grid->cells()) {
    cells.push_back(describe(demo, cell) + " at " + std::to_string(cell->geometry().x()) + "," +
                    std::to_string(cell->geometry().y()) + " " + std::to_string(cell->width()) + "x" +
                    std::to_string(cell->height()));
  }
  return cells;
}

// One 16x9 frame per texture id, of a colour the id picks.
class SolidTextures : public engine::TextureSource {
 public:
  // The listener is dropped and never called, so no frame arrival triggers a repaint by itself;
  // pixels are only handed out when CopyFrame is asked for them.
  int Subscribe(int64_t, FrameListener) override { return 1; }
  void Unsubscribe(int) override {}
  // The requested size is ignored. The returned pointer stays valid for the life of this object,
  // because map nodes do not move when other ids are added and each pixel vector is filled only
  // once.
  const engine::PixelBuffer* CopyFrame(int64_t textureId, size_t, size_t) override {
    auto& [pixels, frame] = frames_[textureId];
    if (pixels.empty()) {
      // The casts keep the low eight bits, so neighbouring ids get clearly different colours: 2027
      // gives red 247 and green 137, while 2028 gives red 28 and green 228. A grab therefore
      // reveals a cell showing the wrong video.
      const auto r = static_cast<uint8_t>(textureId * 37), g = static_cast<uint8_t>(textureId * 91);
      for (int i = 0; i < 16 * 9; ++i) pixels.insert(pixels.end(), {r, g, 200, 255});
      frame = engine::PixelBuffer{pixels.data(), 16, 9};
    }
    return &frame;
  }

 private:
  std::map<int64_t, std::pair<std::vector<uint8_t>, engine::PixelBuffer>> frames_;
};

class GridRebindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_.resize(960, 540);
    demo_.titles = {{2027, QStringLiteral("Front door")}, {2029, QStringLiteral("Garden")}, {2030, QStringLiteral("Hall")}};
    demo_.stateOf(2027).isRecording.set(true);
    demo_.stateOf(2030).playSpeed.set(2.0);
    // The list mixes playing videos, a slot without video (0) and a negative id whose magnitude is
    // above 1000, which gets the disconnected placeholder. Eleven entries overfill a 3x3 page by
    // two, so the second page is only partly used.
    demo_.textureIds.assign({2027, 0, 2029, 2030, -1500, 2032, 2033, 2034, 2035, 2036, 2037});
    demo_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&demo_));
  }

  // The reused grid and a grid built now over the same values show the same cells.
  void expectSameAsFresh(const std::string& what) {
    QWidget host;
    host.resize(demo_.size());
    auto* fresh = new VideoLayoutManager(demo_.grid()->config(), &host);
    // These three values live on the grid and not in its config, so they have to be copied by
    // hand. A further value of that kind needs a line here, or the fresh grid would differ for a
    // reason unrelated to rebinding.
    fresh->isPerformance.set(demo_.grid()->isPerformance.value());
    fresh->enableDragDrop.set(demo_.grid()->enableDragDrop.value());
    fresh->unusedVideoCellPlaceholder.set(demo_.grid()->unusedVideoCellPlaceholder.value());
    fresh->setGeometry(demo_.grid()->geometry());
    host.show();
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on with its next
    // step.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(describeAll(demo_, demo_.grid()), describeAll(demo_, fresh)) << what;
    // The pixel comparison catches what the description leaves out, such as border colour, icons
    // and the placement of the texture.
    EXPECT_EQ(demo_.grid()->grab().toImage(), fresh->grab().toImage()) << what;
  }

  // Declaration order matters: members are destroyed in reverse, so the demo and its cells, with
  // their timers and texture views, go while the clock and the texture source still exist.
  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  SolidTextures textures_;
  VideoGridDemo demo_{{DesktopPlayMode::recordPlayMode, &textures_, true}};
};

TEST_F(GridRebindTest, EveryChangeKeepsTheCellsOfThePositionsThatStayAndShowsWhatAFreshGridShows) {
  using Ids = std::vector<int64_t>&;
  // The steps build on each other: each starts from the values the one before left behind, so
  // moving or removing one changes what the later ones test.
  const std::vector<std::pair<const char*, std::function<void(VideoGridDemo&)>>> steps = {
      {"a video starts in an empty cell", [](VideoGridDemo& d) { d.textureIds.update([](Ids ids) { ids[1] = 2028; }); }},
      {"a video stops", [](VideoGridDemo& d) { d.textureIds.update([](Ids ids) { ids[0] = -2027; }); }},
      {"a stopped video plays again", [](VideoGridDemo& d) { d.textureIds.update([](Ids ids) { ids[0] = 2027; }); }},
      {"the owner gives a cell its control state", [](VideoGridDemo& d) { d.stateOf(2029).isPlaying.set(true); }},
      {"two videos swap", [](VideoGridDemo& d) { d.textureIds.update([](Ids ids) { std::swap(ids[0], ids[3]); }); }},
      {"a title changes", [](VideoGridDemo& d) {
         d.titles[2029] = QStringLiteral("Back garden");
         d.textureIds.refresh();
       }},
      {"3x3", [](VideoGridDemo& d) { d.layoutMode.set(LayoutMode::grid3x3); }},
      {"the second page", [](VideoGridDemo& d) { d.currentPage.set(1); }},
      {"the first page", [](VideoGridDemo& d) { d.currentPage.set(0); }},
      {"back to 2x2", [](VideoGridDemo& d) { d.layoutMode.set(LayoutMode::grid2x2); }},
      {"3x3 again", [](VideoGridDemo& d) { d.layoutMode.set(LayoutMode::grid3x3); }},
      {"the owner's placeholder", [](VideoGridDemo& d) { d.grid()->unusedVideoCellPlaceholder.set(QStringLiteral("Pick one")); }},
      {"no drag and drop", [](VideoGridDemo& d) { d.grid()->enableDragDrop.set(false); }},
      {"performance mode", [](VideoGridDemo& d) { d.grid()->isPerformance.set(true); }},
      {"normal mode", [](VideoGridDemo& d) { d.grid()->isPerformance.set(false); }},
      {"a single cell", [](VideoGridDemo& d) { d.layoutMode.set(LayoutMode::single); }},
      {"a shorter list", [](VideoGridDemo& d) {
         // The step before left a single cell, so after these two changes only position 0 is
         // checked for having kept its cell; the other positions are covered by the comparison
         // with the fresh grid.
         d.layoutMode.set(LayoutMode::grid3x3);
         d.textureIds.assign({0, 2028});
       }},
  };
  for (const auto& [what, change] : steps) {
    // This has to be a copy, since the change may alter the grid's own list; `after` can be a
    // reference because it is read once the change is done.
    const std::vector<VideoCell*> before = demo_.grid()->cells();
    change(demo_);
    const std::vector<VideoCell*>& after = demo_.grid()->cells();
    // Only positions present on both sides are compared: going from four cells to nine checks the
    // first four, going back checks the four that remain.
    for (size_t p = 0; p < std::min(before.size(), after.size()); ++p) {
      EXPECT_EQ(after[p], before[p]) << what << ": position " << p << " kept its cell";
    }
    expectSameAsFresh(what);
  }
}

TEST_F(GridRebindTest, ACellWhoseInputsDidNotChangeKeepsItsOverlayChildren) {
  CellOverlay* front = demo_.grid()->cellAtPosition(0)->overlay();
  MarqueeWidget* title = front->titleMarquee();
  ASSERT_NE(title, nullptr);
  // The speed button exists because SetUp gave 2030, the video at position 3, a play speed.
  OverlayButton* speed = demo_.grid()->cellAtPosition(3)->overlay()->button(ControlButton::speed);
  ASSERT_NE(speed, nullptr);
  demo_.textureIds.update([](std::vector<int64_t>& ids) { ids[1] = 2028; });
  demo_.stateOf(2028).isPlaying.set(true);
  EXPECT_EQ(demo_.grid()->cellAtPosition(0)->overlay(), front);
  EXPECT_EQ(front->titleMarquee(), title);
  EXPECT_EQ(demo_.grid()->cellAtPosition(3)->overlay()->button(ControlButton::speed), speed);
  // The control bar appearing leaves the title as it was.
  demo_.stateOf(2027).playSpeed.set(2.0);
  ASSERT_TRUE(front->layers().controlBar);
  EXPECT_EQ(front->titleMarquee(), title);
  expectSameAsFresh("a control bar over a title");
  // A cell that takes another video leaves the state of the one before.
  demo_.textureIds.update([](std::vector<int64_t>& ids) { ids[0] = 2031; });
  // The overlay now belongs to 2031, so a change in 2027's state must not reach it, while the
  // change to 2031's state below must. Together they show that rebinding moved the subscriptions
  // from one state to the other.
  demo_.stateOf(2027).isRecording.set(false);
  EXPECT_FALSE(front->layers().recording) << "2031 does not record";
  demo_.stateOf(2031).isRecording.set(true);
  EXPECT_TRUE(front->layers().recording);
  // A cell left empty drops its overlay, which hears nothing more while it waits to go.
  demo_.textureIds.assign({2031});
  EXPECT_EQ(demo_.grid()->cellAtPosition(3)->overlay(), nullptr);
  // No events are processed after the overlay is dropped, so the widget still exists while these
  // values change. Nothing is asserted afterwards: the test passes if no handler of the detached
  // overlay does harm.
  demo_.stateOf(2030).isHovering.set(true);
  demo_.showTitle.set(false);
  demo_.livePreviewTimedOut.put(3, 5);
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
 public:
  void watch(QWidget* widget) {
    widget->installEventFilter(this);
    // Only children present now are watched. A widget created later, such as the overlay of a cell
    // that gets a video, is not counted, but the repaint of the cell itself is.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
  }
  std::map<QObject*, int> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++painted[watched];
    // Returning false lets the event go on to the widget, so watching does not stop it from
    // painting.
    return false;
  }
};

TEST_F(GridRebindTest, OnlyCellsWhosePictureChangedArePaintedAgain) {
  VideoLayoutManager* grid = demo_.grid();
  QCoreApplication::processEvents();
  PaintCounter counter;
  for (VideoCell* cell : grid->cells()) counter.watch(cell);
  auto paintedAfter = [&](const std::function<void()>& change) {
    // Paints still pending from earlier steps are delivered before the counters are cleared;
    // otherwise they would be blamed on this change.
    QCoreApplication::processEvents();
    counter.painted.clear();
    change();
    QCoreApplication::processEvents();
    std::set<int> cells;
    for (VideoCell* cell : grid->cells()) {
      for (const auto& [widget, count] : counter.painted) {
        if (widget == cell || cell->isAncestorOf(qobject_cast<QWidget*>(widget))) cells.insert(cell->position());
      }
    }
    return cells;
  };
  EXPECT_EQ(paintedAfter([&] { demo_.textureIds.update([](std::vector<int64_t>& ids) { ids[1] = 2028; }); }),
            std::set<int>{1})
      << "the cell that got a video";
  EXPECT_EQ(paintedAfter([&] { demo_.stateOf(2029).deviceTalkWarningMessage.set(QStringLiteral("busy")); }),
            std::set<int>{})
      << "a control state change that shows nothing";
  EXPECT_EQ(paintedAfter([&] { demo_.stateOf(2027).isRecording.set(false); }), std::set<int>{0});
  // The selection holds global indices. On the first page these equal the positions, so index 2 is
  // the third cell, whose border grows from one pixel to two.
  EXPECT_EQ(paintedAfter([&] { demo_.selectedVideoItems.assign({2}); }), std::set<int>{2});
  // A refresh announces the same values again; each cell finds its inputs equal and returns from
  // bind before asking for a paint.
  EXPECT_EQ(paintedAfter([&] { demo_.textureIds.refresh(); }), std::set<int>{}) << "nothing changed";
}

}  // namespace rebind_test
}  // namespace video_grid
