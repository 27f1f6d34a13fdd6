// The time-limit part alone over a state of its own, a player on a fake channel and a
// recording live play: a timed-out NVR continues on the channels of its timed-out cells
// (their positions and live mask set first), a cell without a slot starts nothing, a
// failed start says so, and finishing gives every timed-out cell of the device up and
// brings the NVR's play-all mark in line; a closed part starts no tick.
#include <gtest/gtest.h>

#include "await_task.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "placement_fixture.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

struct Replay {
  std::string deviceId;
  uint64_t mask;
  bool operator==(const Replay&) const = default;
};

class RecordingTimeLimitPlay final : public LiveTimeLimitPlay {
 public:
  std::vector<Replay> replays;
  int playAllSyncs = 0;
  bool answer = true;
  QCoro::Task<bool> pauseTimedOutDevice(std::string) override { co_return true; }
  QCoro::Task<void> stopTimedOutDevice(std::string) override { co_return; }
  QCoro::Task<bool> replayCamera(std::string deviceId) override {
    replays.push_back({std::move(deviceId), 0});
    co_return answer;
  }
  QCoro::Task<bool> replayNvrChannels(std::string deviceId, uint64_t mask, uint64_t) override {
    replays.push_back({std::move(deviceId), mask});
    co_return answer;
  }
  void syncNvrPlayAll(model::DeviceDesktop&) override { ++playAllSyncs; }
};

class NvrDirectory final : public LiveDeviceDirectory {
 public:
  std::shared_ptr<model::DeviceDesktop> nvr =
      std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("NVR1", nullptr));
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override { return {nvr}; }
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& id) override {
    return id == "NVR1" ? nvr : nullptr;
  }
};

class LiveTimeLimitPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locator->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
    ASSERT_NO_FATAL_FAILURE(player.open());
    devices.nvr->isNvr = true;
    // Channels 1 and 3 of the NVR timed out in cells 4 and 7.
    state.livePreviewTimedOutSlots.update([](auto& records) {
      records[4] = LivePreviewTimedOutSlot{"NVR1", 1, 21, "Gate"};
      records[7] = LivePreviewTimedOutSlot{"NVR1", 3, 23, "Yard"};
    });
    state.textureIds.update([](std::vector<int>& ids) {
      ids[4] = -21;
      ids[7] = -23;
    });
  }
  bool continueAt(int cell) { return testsupport::awaitTask(limit.continueTimedOutLivePlay(cell)).value_or(false); }

  testsupport::ScopedGlobalLocator locator;
  placement_test::FakeSources sources;
  AppVideoPreviewState state{sources, nullptr};
  placement_test::PlayerOnFakeChannel player;
  NvrDirectory devices;
  RecordingTimeLimitPlay play;
  LiveTimeLimitLogic limit{LiveTimeLimitNeeds{state, player.player, devices, play}};
};

TEST_F(LiveTimeLimitPartTest, ATimedOutNvrContinuesOnItsOwnChannelsAndFinishingGivesThemUp) {
  EXPECT_FALSE(continueAt(5)) << "no timed-out cell there";
  EXPECT_TRUE(play.replays.empty());

  EXPECT_TRUE(continueAt(4));
  EXPECT_EQ(play.replays, (std::vector<Replay>{{"NVR1", 0b1010}}));
  EXPECT_EQ(devices.nvr->livePlayMaskNvr.value(), 0b1010);
  EXPECT_EQ(state.previewPos["NVR1"].at(1), 4);
  EXPECT_EQ(state.previewPos["NVR1"].at(3), 7);
  play.answer = false;
  EXPECT_FALSE(continueAt(7)) << "a start that failed is no success";

  ASSERT_TRUE(testsupport::awaitTaskVoid(limit.finishTimedOutLivePlay(7)));
  EXPECT_TRUE(state.livePreviewTimedOutSlots.value().empty()) << "both cells of the device are given up";
  EXPECT_EQ(state.textureIds.value()[4], -1);
  EXPECT_EQ(state.textureIds.value()[7], -1);
  EXPECT_EQ(devices.nvr->livePlayMaskNvr.value(), 0);
  EXPECT_EQ(play.playAllSyncs, 1);
  EXPECT_FALSE(limit.hasTimedOutCleanupTask("NVR1"));
}

TEST_F(LiveTimeLimitPartTest, AClosedPartStartsNoTick) {
  limit.startTimedTimer();
  EXPECT_TRUE(limit.timedTimerActive());
  limit.close();
  EXPECT_FALSE(limit.timedTimerActive());
  limit.startTimedTimer();
  EXPECT_FALSE(limit.timedTimerActive());
}

}  // namespace
}  // namespace pages::live_logic_test
