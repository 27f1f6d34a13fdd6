// The device list's selection on the live page: the cells it selects, the reveal that
// turns the grid to the selected device's page (a later selection wins), the reveal of
// a selected device's new texture, and the texture focus of the notification entry.
#include <gtest/gtest.h>

#include <QTest>

#include "await_task.h"
#include "core/fake_clock.h"
#include "device/global_data.h"
#include "drop_selection_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using namespace std::chrono_literals;

// Runs the selection part over a world with two listed cameras and a clock that moves only when a
// test advances it. A test places textures in cells, selects a device and asks for its reveal; the
// reveal goes through the replaced page turn, which notes the page at once and changes the state
// only 100 ms later. That gap lets a test act in the middle of a turn.
class LiveSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.world.listCamera("CAM1", 1001);
    world.world.listCamera("CAM2", 1002);
    // The page turn of the video panel: records the page, takes 100 ms on the clock.
    world.controller->turnLivePage = [this](int page, LayoutMode) -> QCoro::Task<void> {
      // Noted before the pause, so a test can see that a turn was asked for while it is still
      // running.
      turns.push_back(page);
      return turnAfterPause(&state(), page);
    };
  }
  // A separate coroutine that takes its arguments by value, so across the pause it does not depend
  // on the lambda that started it.
  static QCoro::Task<void> turnAfterPause(AppVideoPreviewState* state, int page) {
    co_await core::sleepFor(100ms);
    state->currentPage.set(page);
  }
  AppVideoPreviewState& state() { return world.controller->state(); }
  std::shared_ptr<model::DeviceModel> modelOf(const std::string& id) {
    return world.controller->services().devices->getDModelById(id)->ownDeviceModel();
  }
  // Key 0 of the shared table holds the live page's cells. A missing entry reads as an empty
  // selection.
  std::vector<int64_t> liveSelection() {
    const auto* list = AppVideoPreviewLogic::sync().selectedVideoIndex.find(0);
    return list ? *list : std::vector<int64_t>{};
  }
  // Runs the clock until the task ends.
  template <typename T>
  std::optional<T> finish(QCoro::Task<T>&& task) {
    // One second passes in ten steps, so a pause that begins only after an earlier one has ended
    // can run out too.
    for (int i = 0; i < 10; ++i) clock.advance(100ms);
    return testsupport::awaitTask(std::move(task), 1s);
  }

  // The order of these members matters: the clock is installed before the world is built and, as
  // destruction runs in reverse, is still in place while the world is torn down.
  core::FakeClock clock;
  core::ScopedClock scopedClock{clock};
  DropSelectionWorld world;
  std::vector<int> turns;
};

TEST_F(LiveSelectionTest, SelectingADeviceSelectsItsLiveAndRetainedCells) {
  // The arguments are the camera's handle, the texture, the cell and the channel: texture 9 goes
  // to cell 3.
  world.show(1001, 9, 3, 0);
  world.show(1001, 12, 7, 1);
  // The breakdown of texture 12 does not empty cell 7. The cell keeps the negated id, -12, which
  // marks it as retained and still lets it be selected with its device.
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.controller->_onCommandListener(engine::EncodableValue(
      engine::EncodableList{int64_t{1001}, "livePlayBreakDown", int64_t{12}, int64_t{0}}))));
  ASSERT_EQ(state().textureIds.value()[7], -12);
  world.show(1002, 20, 5, 0);

  const int revision = state().deviceSelectionRevision;
  world.controller->selection().syncSelectItems(modelOf("CAM1"), 2);
  EXPECT_EQ(state().selectedItems.value(), (std::vector<int>{3, 7}));
  EXPECT_EQ(liveSelection(), (std::vector<int64_t>{3, 7}));
  // Without a preferred cell the first of the selection gets the focus.
  EXPECT_EQ(state().selectedTextureIndex.value(), 3);
  EXPECT_EQ(state().deviceSelectionRevision, revision + 1);

  // The false leaves the revision alone, so reveals already under way stay valid; 7 is the
  // preferred cell.
  world.controller->selection().syncSelectItems(modelOf("CAM1"), 2, false, 7);
  EXPECT_EQ(state().selectedTextureIndex.value(), 7);
  EXPECT_EQ(state().deviceSelectionRevision, revision + 1) << "no invalidation asked";
  // Cell 5 belongs to CAM2, so the preference is dropped and the focus falls back to cell 3.
  world.controller->selection().syncSelectItems(modelOf("CAM1"), 2, false, 5);
  EXPECT_EQ(state().selectedTextureIndex.value(), 3) << "a preferred cell outside the selection";
}

TEST_F(LiveSelectionTest, SelectingAnNvrChannelSelectsThatChannelsFirstCellAndItsRetainedCell) {
  world.listNvr("NVR1", 3001, 3);
  // Channel n gets texture 40 + n in cell n, so selecting channel 1 must give cell 1.
  for (int channel = 0; channel < 3; ++channel) world.show(3001, 40 + channel, channel, channel);
  auto nvr = world.controller->services().devices->getDModelById("NVR1");
  world.controller->selection().syncSelectSubItems(nvr, 4, 1);
  EXPECT_EQ(state().selectedItems.value(), (std::vector<int>{1}));
  EXPECT_EQ(state().selectedTextureIndex.value(), 1);
  EXPECT_TRUE(state().isNVR.value());
  EXPECT_EQ(state().realNVRCamera.value(), 1);
  EXPECT_EQ(nvr->deviceLiveSelectedNvrChannel.value(), 1);
  EXPECT_EQ(device::GlobalData::instance().nvrCurrentData.at("NVR1"), 1);
  // This data is a process-wide singleton that outlives the fixture, so the entry is removed for
  // the tests that follow.
  device::GlobalData::instance().nvrCurrentData.erase("NVR1");
}

TEST_F(LiveSelectionTest, TheRevealTurnsToThePageOfTheDevicesCellsUnlessOneIsVisible) {
  // With 16 cells a page, cell 20 is on page 1 and cell 40 on page 2.
  state().currentLayoutMode.set(LayoutMode::grid4x4);
  world.show(1001, 5, 20, 0);
  world.show(1001, 6, 40, 1);
  struct Row {
    int visiblePage;
    int focused;
    std::vector<int> turns;
  };
  // On page 2 cell 40 is already visible, so it is focused without a turn. Page 0 shows neither
  // cell, so the grid turns to the page of the first one, 20 / 16 = 1.
  for (const Row& row : {Row{2, 40, {}}, Row{0, 20, {1}}}) {
    SCOPED_TRACE(row.visiblePage);
    turns.clear();
    state().currentPage.set(row.visiblePage);
    world.controller->selection().syncSelectItems(modelOf("CAM1"), 0);
    // Read after the selection, which raises the revision; an older number would make the reveal
    // stale.
    const int revision = state().deviceSelectionRevision;
    EXPECT_EQ(finish(world.controller->selection().revealLivePreviewForListSelection("CAM1", false, revision)), true);
    EXPECT_EQ(turns, row.turns);
    EXPECT_EQ(state().selectedTextureIndex.value(), row.focused);
    EXPECT_EQ(state().selectedItems.value(), (std::vector<int>{20, 40}));
  }
  EXPECT_EQ(world.extensions->focusCancels, 2) << "each main-window focus voids the windows' pending focus";
  EXPECT_TRUE(world.extensions->revealed.empty());
  // A stale revision reveals nothing.
  EXPECT_EQ(finish(world.controller->selection().revealLivePreviewForListSelection("CAM1", false, -5)), false);
}

TEST_F(LiveSelectionTest, ASelectionMadeDuringThePageTurnWins) {
  state().currentLayoutMode.set(LayoutMode::grid4x4);
  world.show(1001, 5, 20, 0);
  world.show(1002, 7, 2, 0);
  world.controller->selection().syncSelectItems(modelOf("CAM1"), 0);
  // The task runs as far as its page turn right away, before the clock moves, and takes the
  // revision current at this moment.
  auto first =
      world.controller->selection().revealLivePreviewForListSelection("CAM1", false, state().deviceSelectionRevision);
  ASSERT_EQ(turns, std::vector<int>{1}) << "the first reveal waits for its page turn";

  // Raises the revision while the first turn is still pausing, so the first reveal finds itself
  // outdated when it resumes.
  world.controller->selection().syncSelectItems(modelOf("CAM2"), 1);
  auto second =
      world.controller->selection().revealLivePreviewForListSelection("CAM2", false, state().deviceSelectionRevision);
  // This advances the clock by a full second, enough for both turns of 100 ms. The first turn
  // still lands on page 1, so the second has to go back to page 0 for cell 2.
  EXPECT_EQ(finish(std::move(first)), false);
  EXPECT_EQ(finish(std::move(second)), true);
  EXPECT_EQ(turns, (std::vector<int>{1, 0})) << "the page turns happen one after the other";
  EXPECT_EQ(state().currentPage.value(), 0);
  EXPECT_EQ(state().selectedItems.value(), (std::vector<int>{2}));
  EXPECT_EQ(state().selectedTextureIndex.value(), 2);
}

TEST_F(LiveSelectionTest, WithoutAMainCellTheExtensionWindowsAreAsked) {
  world.extensions->revealAnswer = true;
  // CAM1 has no texture in the main grid here, which is what sends the reveal on to the extension
  // windows.
  world.controller->selection().syncSelectItems(modelOf("CAM1"), 0);
  EXPECT_EQ(finish(world.controller->selection().revealLivePreviewForListSelection("CAM1", false,
                                                                                   state().deviceSelectionRevision)),
            true);
  ASSERT_EQ(world.extensions->revealed.size(), 1u);
  EXPECT_EQ(world.extensions->revealed[0].first, "CAM1");
  EXPECT_EQ(world.extensions->activeTextureOnly, std::vector<bool>{true}) << "first only cells with a live texture";
  EXPECT_TRUE(turns.empty());
  EXPECT_EQ(world.extensions->focusCancels, 0) << "the main window focused nothing";

  // Nothing live anywhere: the windows are asked again for cells of any kind.
  world.extensions->revealAnswer = false;
  // The records are cleared so that the list below holds only the calls of the second reveal.
  world.extensions->revealed.clear();
  world.extensions->activeTextureOnly.clear();
  EXPECT_EQ(finish(world.controller->selection().revealLivePreviewForListSelection("CAM1", false,
                                                                                   state().deviceSelectionRevision)),
            false);
  EXPECT_EQ(world.extensions->activeTextureOnly, (std::vector<bool>{true, false}));
}

TEST_F(LiveSelectionTest, ANewTextureOfTheSelectedNvrChannelIsRevealed) {
  world.listNvr("NVR1", 3001, 3);
  auto nvr = world.controller->services().devices->getDModelById("NVR1");
  // Channel 2 is selected before it has a cell, so the selection stays empty until a texture for
  // it arrives.
  world.controller->selection().syncSelectSubItems(nvr, 0, 2);
  world.show(3001, 41, 12, 1);  // another channel: nothing
  clock.advance(1s);
  EXPECT_TRUE(state().selectedItems.value().empty());
  EXPECT_TRUE(turns.empty());

  world.show(3001, 42, 13, 2);  // the selected channel, on page 1 of grid3x3
  clock.advance(1s);
  // The reveal is started by the new texture and not by the test, so there is no task to await and
  // the state is polled. Cell 13 is on page 13 / 9 = 1.
  EXPECT_TRUE(QTest::qWaitFor([&] { return state().selectedItems.value() == std::vector<int>{13}; }, 1000));
  EXPECT_EQ(turns, std::vector<int>{1});
  EXPECT_EQ(state().selectedTextureIndex.value(), 13);
}

TEST_F(LiveSelectionTest, TheTextureFocusLooksTwentyTimesThenGivesUp) {
  auto focusing = world.controller->selection()._focusLivePreviewTexture("CAM1", 0);
  // The pauses are 150 ms: 19 of them make 2850 ms, and the last 150 ms complete the 3 seconds.
  clock.advance(2850ms);
  EXPECT_FALSE(focusing.isReady()) << "still looking after 19 pauses";
  clock.advance(150ms);
  EXPECT_TRUE(focusing.isReady()) << "gave up after 20 looks, 3 seconds";
  EXPECT_EQ(testsupport::awaitTask(std::move(focusing), 1s), false);

  // A texture that shows up while it looks is focused, on its page.
  auto found = world.controller->selection()._focusLivePreviewTexture("CAM1", 0);
  // Two pauses pass without a find, so the texture appears in the middle of the search, not before
  // it.
  clock.advance(300ms);
  world.show(1001, 5, 12, 0);
  EXPECT_EQ(finish(std::move(found)), true);
  EXPECT_EQ(turns, std::vector<int>{1});
  EXPECT_EQ(state().selectedTextureIndex.value(), 12);
  EXPECT_EQ(state().selectedItems.value(), std::vector<int>{12});
}

}  // namespace
}  // namespace pages::live_logic_test
