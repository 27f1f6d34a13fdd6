// Dropping a device on a main cell: the saved-position conflict and the remembered
// choice, the automatic cell, refusals, the hand over to an extension window, and the
// NVR drop's cells and masks. This world has no streams, so a start that reaches the
// camera's stream command answers false; where the drop put the device shows in its
// position list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>

#include "await_task.h"
#include "core/fake_clock.h"
#include "drop_selection_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "video_grid/video_grid_demo.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using Action = LiveSavedPositionConflictAction;
using Result = LivePreviewDropResult;

LivePreviewDragPayload draggedCamera(const std::string& id) { return {id, id, std::nullopt, false, false}; }

class LiveDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.world.listCamera("CAM1", 1001);
    world.world.listCamera("CAM2", 1002);
    world.save("CAM2", {4});
  }
  Result drop(const LivePreviewDragPayload& payload, int position) {
    return testsupport::awaitTask(world.controller->dropDeviceToPreviewSlot(payload, position)).value_or(Result::failed);
  }
  AppVideoPreviewState& state() { return world.controller->state(); }

  DropSelectionWorld world;
};

TEST_F(LiveDropTest, ASavedCellOfAnotherDeviceAsksTheUserAndFollowsTheAnswer) {
  struct Row {
    Action answer;
    Result expected;
    int position;  // where the device was placed, -1 none
  };
  for (const Row& row : {Row{Action::cancel, Result::cancelled, -1}, Row{Action::occupy, Result::failed, 4},
                         Row{Action::automatic, Result::failed, 0}}) {
    SCOPED_TRACE(SavedPositionConflictPolicy::nameOf(row.answer));
    state().previewPos.clear();
    world.dialog->shown = 0;
    world.dialog->answers = {{row.answer, false}};
    EXPECT_EQ(drop(draggedCamera("CAM1"), 4), row.expected);
    EXPECT_EQ(world.dialog->shown, 1);
    EXPECT_EQ(world.position0Of("CAM1"), row.position);
    EXPECT_FALSE(SavedPositionConflictPolicy(*world.world.settings).remembered());
  }
  // A free cell nobody saved asks nothing.
  world.dialog->shown = 0;
  (void)drop(draggedCamera("CAM1"), 9);
  EXPECT_EQ(world.dialog->shown, 0);
  EXPECT_EQ(world.position0Of("CAM1"), 9);
}

TEST_F(LiveDropTest, ARememberedChoiceIsTakenWithoutTheDialog) {
  world.world.listCamera("CAM3", 1003);
  world.dialog->answers = {{Action::occupy, true}};
  (void)drop(draggedCamera("CAM1"), 4);
  EXPECT_EQ(world.dialog->shown, 1);
  EXPECT_EQ(SavedPositionConflictPolicy(*world.world.settings).remembered(), Action::occupy);
  state().previewPos.clear();
  (void)drop(draggedCamera("CAM3"), 4);
  EXPECT_EQ(world.dialog->shown, 1) << "no second dialog";
  EXPECT_EQ(world.position0Of("CAM3"), 4);
}

TEST_F(LiveDropTest, TheAutomaticCellPrefersTheVisiblePageThenTheWholeGrid) {
  video_grid::VideoGridDemo grid({});
  grid.textureIds.assign(std::vector<int64_t>(64, -1));
  grid.layoutMode.set(LayoutMode::grid2x2);
  grid.currentPage.set(1);  // cells 4..7; 4 is saved by CAM2
  state().videoLayoutManager = grid.grid();
  EXPECT_EQ(world.controller->drops().getCurrentPageGlobalIndices(), (std::vector<int>{4, 5, 6, 7}));
  world.dialog->answers = {{Action::automatic, false}};
  (void)drop(draggedCamera("CAM1"), 4);
  EXPECT_EQ(world.position0Of("CAM1"), 5);

  // A full visible page: the lowest acceptable cell of the grid.
  for (int position : {4, 5, 6, 7}) world.show(1002, 100 + position, position, position - 4);
  EXPECT_EQ(world.controller->drops()._findAutomaticManualDropPosition("CAM1", 0), 0);
  state().videoLayoutManager = nullptr;
}

TEST_F(LiveDropTest, WithoutAnAcceptableMainCellTheDropGoesToAnExtensionWindow) {
  for (int position = 0; position < 64; ++position) {
    if (position != 4) world.show(1002, 100 + position, position, position);
  }
  world.extensions->routeAnswer = true;
  world.dialog->answers = {{Action::automatic, false}};
  EXPECT_EQ(drop(draggedCamera("CAM1"), 4), Result::success);
  ASSERT_EQ(world.extensions->routed.size(), 1u);
  EXPECT_EQ(world.extensions->routed[0].deviceId, "CAM1");
  EXPECT_EQ(world.extensions->routed[0].normalRequiredSlots, 1);
  EXPECT_FALSE(world.extensions->routed[0].nvrChannelMask);
}

TEST_F(LiveDropTest, OccupiedCellsAndPlayingDevicesAreRefused) {
  world.show(1002, 20, 3, 0);
  world.extensions->routeAnswer = true;
  // An occupied cell while other cells are free: refused, nothing routed.
  EXPECT_EQ(drop(draggedCamera("CAM1"), 3), Result::failed);
  EXPECT_TRUE(world.extensions->routed.empty());
  EXPECT_EQ(world.position0Of("CAM1"), -1);
  // A camera that already plays.
  EXPECT_EQ(drop(draggedCamera("CAM2"), 9), Result::failed);
  EXPECT_EQ(world.position0Of("CAM2"), -1) << "nothing was placed";
  // A device the list does not hold.
  EXPECT_EQ(drop(draggedCamera("GONE"), 9), Result::failed);
  // An occupied cell with the main window full: an extension window takes it.
  for (int position = 0; position < 64; ++position) {
    if (position != 3) world.show(1002, 100 + position, position, position + 1);
  }
  EXPECT_EQ(drop(draggedCamera("CAM1"), 3), Result::success);
  EXPECT_EQ(world.extensions->routed.size(), 1u);
}

class LiveNvrDropTest : public LiveDropTest {
 protected:
  void SetUp() override {
    LiveDropTest::SetUp();
    world.listNvr("NVR1", 3001, 4);
    nvr = world.controller->services().devices->getDModelById("NVR1");
    ASSERT_TRUE(nvr);
    // On line and connected: its channels' saved cells count.
    nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
    nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);
    nvr->livePlayMaskNvr.setValue(0b1);
    nvr->livePlayResolutionMaskNvr.setValue(0b1);
  }
  std::vector<int32_t> positions() { return state().previewPos["NVR1"].values(); }
  // The main-stream question records its mask and answers `confirm`.
  void answerMainStream(std::vector<uint64_t>& masks, const bool& confirm) {
    world.controller->drops().confirmNvrMainStream = [&masks, &confirm](std::shared_ptr<model::DeviceDesktop>,
                                                                        uint64_t mask) -> QCoro::Task<bool> {
      masks.push_back(mask);
      return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(confirm);
    };
  }

  std::shared_ptr<model::DeviceDesktop> nvr;
};

TEST_F(LiveNvrDropTest, ARoutedNvrDropAsksTheMainStreamQuestionForItsCombinedMask) {
  for (int position = 0; position < 64; ++position) world.show(1002, 100 + position, position, position);
  world.extensions->routeAnswer = true;
  std::vector<uint64_t> confirmedMasks;
  bool confirm = false;
  answerMainStream(confirmedMasks, confirm);
  world.dialog->answers = {{Action::automatic, false}, {Action::automatic, false}};
  const LivePreviewDragPayload channelAndRest{"NVR1", "", 2, true, true};
  EXPECT_EQ(drop(channelAndRest, 4), Result::failed);
  EXPECT_EQ(confirmedMasks, std::vector<uint64_t>{0b1101}) << "channels 2 and 3 with the one already live";
  EXPECT_TRUE(world.extensions->routed.empty()) << "declined: nothing routed";

  confirm = true;
  EXPECT_EQ(drop(channelAndRest, 4), Result::success);
  ASSERT_EQ(world.extensions->routed.size(), 1u);
  const auto& request = world.extensions->routed[0];
  EXPECT_EQ(request.nvrChannelMask, 0b1100u);
  const uint64_t resolution = request.nvrResolutionMask.value_or(99);
  EXPECT_TRUE(resolution == 0 || resolution == 0b1100) << "all of the channels' main stream, or none";
  EXPECT_FALSE(request.automaticReconnect);
}

TEST_F(LiveNvrDropTest, TheDropPreparesCellsAndMasksAndADeclinedStartPutsTheMasksBack) {
  std::vector<uint64_t> confirmedMasks;
  bool confirm = false;
  answerMainStream(confirmedMasks, confirm);
  struct Row {
    LivePreviewDragPayload payload;
    uint64_t liveMask;
    std::vector<int32_t> positions;
  };
  const Row rows[] = {
      {{"NVR1", "", 2, false, true}, 0b101, {0, 0, 9}},  // one channel joins the playing one (the list grows with 0)
      {{"NVR1", "", 2, true, true}, 0b1100, {0, 0, 9, 10}},        // the channel and the rest
      {{"NVR1", "", std::nullopt, false, true}, 0b1111, {9, 10, 11, 12}},  // the whole NVR
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.payload.channel.value_or(-1));
    state().previewPos.erase("NVR1");
    confirmedMasks.clear();
    EXPECT_EQ(drop(row.payload, 9), Result::failed);
    EXPECT_EQ(confirmedMasks, std::vector<uint64_t>{row.liveMask});
    EXPECT_EQ(positions(), row.positions);
    EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b1) << "declined: the masks are as before";
    EXPECT_EQ(nvr->livePlayResolutionMaskNvr.value(), 0b1);
  }
  // Confirmed, the start is asked for with the new mask (this world's NVR has no link,
  // so its start command fails) and a whole-NVR drop records its answer as "play all".
  confirm = true;
  nvr->liveNvrPlayAll.set(true);
  EXPECT_EQ(drop({"NVR1", "", std::nullopt, false, true}, 9), Result::failed);
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b1111);
  EXPECT_FALSE(nvr->liveNvrPlayAll.value());
}

TEST_F(LiveNvrDropTest, AWholeNvrIsCheckedForConflictsAsChannelZeroAndPlayingChannelsAreRefused) {
  world.save("NVR1", {-1, 5});  // its own channel 1 saved cell 5
  world.dialog->answers = {{Action::cancel, false}, {Action::cancel, false}};
  EXPECT_EQ(drop({"NVR1", "", std::nullopt, false, true}, 5), Result::cancelled) << "channel 0 meets channel 1's cell";
  EXPECT_EQ(world.dialog->shown, 1);
  EXPECT_EQ(drop({"NVR1", "", 1, false, true}, 5), Result::failed) << "its own saved cell asks nothing";
  EXPECT_EQ(world.dialog->shown, 1);

  world.show(3001, 30, 0, 2);
  EXPECT_EQ(drop({"NVR1", "", 2, false, true}, 9), Result::failed) << "channel 2 plays already";
  EXPECT_EQ(state().previewPos["NVR1"].at(2), -1);
  // A channel whose model is gone cannot be dropped.
  EXPECT_EQ(drop({"NVR1", "", 7, false, true}, 9), Result::failed);
}

// The list may not hold an NVR yet when its drop is routed: the entry is looked up again
// every 160 ms (100 times) before the drop gives up.
TEST_F(LiveDropTest, ARoutedNvrDropWaitsForTheListToHoldTheNvr) {
  using namespace std::chrono_literals;
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  for (int position = 0; position < 64; ++position) world.show(1002, 100 + position, position, position);
  world.extensions->routeAnswer = true;
  world.controller->drops().confirmNvrMainStream = [](std::shared_ptr<model::DeviceDesktop>, uint64_t) {
    return []() -> QCoro::Task<bool> { co_return true; }();
  };
  auto dropping = [&](const std::string& id, std::chrono::milliseconds listAfter) {
    auto answer = std::make_shared<std::optional<Result>>();
    world.controller->dropDeviceToPreviewSlot({id, "", 1, false, true}, 9).then([answer](Result result) {
      *answer = result;
    });
    std::chrono::milliseconds waited{0};
    for (; waited < 20s && !answer->has_value(); waited += 40ms) {
      if (waited == listAfter) {
        world.listNvr(id, 3001, 2);
        auto entry = world.controller->services().devices->getDModelById(id);
        entry->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
        entry->ownDevice().connectState.set(model::DeviceConnectState::connected);
      }
      QCoreApplication::processEvents();
      clock.advance(40ms);
    }
    return std::make_pair(answer->value_or(Result::cancelled), waited);
  };

  const auto [listedLater, after] = dropping("NVR1", 480ms);
  EXPECT_EQ(listedLater, Result::success);
  EXPECT_GE(after, 480ms);
  ASSERT_EQ(world.extensions->routed.size(), 1u);
  EXPECT_EQ(world.extensions->routed[0].deviceId, "NVR1");
  EXPECT_EQ(world.extensions->routed[0].nvrChannelMask, 0b10u);

  const auto [neverListed, gaveUpAfter] = dropping("NVR9", 1h);
  EXPECT_EQ(neverListed, Result::failed);
  EXPECT_GE(gaveUpAfter, 16000ms) << "100 lookups 160 ms apart";
  EXPECT_EQ(world.extensions->routed.size(), 1u);
}

}  // namespace
}  // namespace pages::live_logic_test
