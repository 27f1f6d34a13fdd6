// The waiting cells alone over a state of their own, the placement's fakes and a
// recording live play, on a fake clock: a channel that still connects keeps a waiting
// cell; once it is ready the NVR is started again through the play, not again within
// 3 s; a channel that can no longer play gives its cell, its mask bits and its
// play-all mark up, and the once-a-second check ends with the last waiting cell.
#include <gtest/gtest.h>

#include <chrono>

#include "core/fake_clock.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/parts/live_nvr_waiting_slots.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "placement_fixture.h"

namespace pages::live_logic_test {
namespace {

using namespace std::chrono_literals;

class RecordingWaitingPlay final : public LiveNvrWaitingPlay, public LiveQualityPlay {
 public:
  std::vector<uint64_t> restartMasks;
  int playAllSyncs = 0;
  QCoro::Task<bool> restartWaitingNvrChannels(std::string, uint64_t mask, uint64_t) override {
    restartMasks.push_back(mask);
    co_return true;
  }
  void syncNvrPlayAll(model::DeviceDesktop&) override { ++playAllSyncs; }
  QCoro::Task<bool> restartNvrChannels(std::string, uint64_t, uint64_t) override { co_return true; }
  int livePreviewCellsPerPage() const override { return 4; }
};

class NvrOnly final : public LiveDeviceDirectory {
 public:
  std::shared_ptr<model::DeviceDesktop> nvr =
      std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("NVR1", nullptr));
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override { return {nvr}; }
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& id) override {
    return id == "NVR1" ? nvr : nullptr;
  }
};

TEST(LiveNvrWaitingPartTest, AReadyChannelRestartsItsNvrSpacedOutAndOneThatCannotPlayGivesItsCellUp) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  placement_test::PlacementWorld placement;
  AppVideoPreviewState state{placement.sources, nullptr};
  NvrOnly devices;
  NoLiveExtensionWindows extensions;
  RecordingWaitingPlay play;
  MainCellAllocator allocator{state.cells, placement.saved, placement.sources};
  LiveResolutionLogic resolution{LiveResolutionNeeds{state, placement.sources, devices, play}};
  LiveNvrWaitingSlots waiting{
      LiveNvrWaitingNeeds{state, devices, extensions, allocator, placement.saved, resolution, play}};

  auto& nvr = *devices.nvr;
  nvr.isNvr = true;
  nvr.ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  nvr.ownDevice().connectState.set(model::DeviceConnectState::connecting);
  auto channel = std::make_shared<model::DeviceModel>("NVR1_0", nullptr);
  channel->onLineStatus.set(model::DeviceOnLineState::online);
  channel->connectState.set(model::DeviceConnectState::connected);
  nvr.nvrList[0] = channel;
  nvr.livePlayMaskNvr.setValue(0b1);

  waiting._setNvrWaitingSlot(nvr, 0, 5, nvrChannelAvailability(channel.get(), &nvr.ownDevice()));
  ASSERT_EQ(state.livePreviewWaitingSlots.value().count(5), 1u);
  EXPECT_TRUE(waiting.hasNvrWaitingStateTimer());
  clock.advance(1s);
  EXPECT_TRUE(play.restartMasks.empty()) << "the NVR still connects";

  nvr.ownDevice().connectState.set(model::DeviceConnectState::connected);
  clock.advance(1s);
  EXPECT_EQ(play.restartMasks, std::vector<uint64_t>{0b1});
  clock.advance(2s);
  EXPECT_EQ(play.restartMasks.size(), 1u) << "restarts of one NVR are 3 s apart";
  clock.advance(1s);
  EXPECT_EQ(play.restartMasks.size(), 2u);

  channel->onLineStatus.set(model::DeviceOnLineState::offline);
  clock.advance(1s);
  EXPECT_TRUE(state.livePreviewWaitingSlots.value().empty());
  EXPECT_EQ(nvr.livePlayMaskNvr.value(), 0);
  EXPECT_EQ(play.playAllSyncs, 1);
  EXPECT_FALSE(waiting.hasNvrWaitingStateTimer()) << "no waiting cell is left to check";
}

}  // namespace
}  // namespace pages::live_logic_test
