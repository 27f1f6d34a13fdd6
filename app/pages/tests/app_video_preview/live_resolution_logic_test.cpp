// The quality part alone over a state of its own, the placement's table of live textures
// and a recording live play: an NVR's stream mode sets its stream mask and starts its
// live channels again on it; without live channels nothing starts; a start that failed
// says so; the visible page without a grid view is read through the play's cells per
// page.
#include <gtest/gtest.h>

#include "await_task.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "placement_fixture.h"

namespace pages::live_logic_test {
namespace {

struct Restart {
  std::string deviceId;
  uint64_t mask;
  uint64_t streamMask;
  bool operator==(const Restart&) const = default;
};

class RecordingQualityPlay final : public LiveQualityPlay {
 public:
  std::vector<Restart> restarts;
  bool answer = true;
  int cellsPerPage = 4;
  QCoro::Task<bool> restartNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override {
    restarts.push_back({std::move(deviceId), mask, streamMask});
    co_return answer;
  }
  int livePreviewCellsPerPage() const override { return cellsPerPage; }
};

class OneEntryDirectory final : public LiveDeviceDirectory {
 public:
  std::shared_ptr<model::DeviceDesktop> entry;
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override { return {entry}; }
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& id) override {
    return entry && entry->ownDevice().id == id ? entry : nullptr;
  }
};

class LiveResolutionPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nvr->isNvr = true;
    devices.entry = nvr;
    state.currentLayoutMode.set(LayoutMode::grid3x3);
  }
  bool setMode(NvrStreamMode mode) { return testsupport::awaitTask(quality.setNvrStreamMode(nvr, mode)).value_or(false); }

  placement_test::FakeSources sources;
  AppVideoPreviewState state{sources, nullptr};
  OneEntryDirectory devices;
  RecordingQualityPlay play;
  LiveResolutionLogic quality{LiveResolutionNeeds{state, sources, devices, play}};
  std::shared_ptr<model::DeviceDesktop> nvr =
      std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("NVR1", nullptr));
};

TEST_F(LiveResolutionPartTest, TheStreamModeSetsTheStreamMaskAndStartsTheLiveChannelsAgain) {
  EXPECT_TRUE(setMode(NvrStreamMode::main));
  EXPECT_TRUE(play.restarts.empty()) << "no live channel: nothing to start";
  EXPECT_EQ(quality.getNvrStreamMode("NVR1"), NvrStreamMode::main);

  nvr->livePlayMaskNvr.setValue(0b101);
  EXPECT_TRUE(setMode(NvrStreamMode::sub));
  EXPECT_EQ(nvr->livePlayResolutionMaskNvr.value(), 0);
  EXPECT_TRUE(setMode(NvrStreamMode::automatic));  // two channels on nine cells: main
  EXPECT_EQ(nvr->livePlayResolutionMaskNvr.value(), 0b101);
  EXPECT_EQ(play.restarts, (std::vector<Restart>{{"NVR1", 0b101, 0}, {"NVR1", 0b101, 0b101}}));

  play.answer = false;
  EXPECT_FALSE(setMode(NvrStreamMode::sub)) << "a start that failed is no success";
  EXPECT_EQ(quality.getNvrStreamMode("NVR1"), NvrStreamMode::sub);
}

TEST_F(LiveResolutionPartTest, TheVisiblePageWithoutAGridViewIsReadThroughTheCellsPerPage) {
  state.textureIds.update([](std::vector<int>& ids) {
    ids[0] = 11;
    ids[3] = 14;
    ids[4] = 15;
    ids[6] = 1;  // the placeholder texture is no cell
  });
  EXPECT_EQ(quality._currentPageTextureIds(), (std::vector<int64_t>{11, 14}));
  state.currentPage.set(1);
  EXPECT_EQ(quality._currentPageTextureIds(), (std::vector<int64_t>{15}));
  play.cellsPerPage = 9;
  state.currentPage.set(0);
  EXPECT_EQ(quality._currentPageTextureIds(), (std::vector<int64_t>{11, 14, 15}));
}

}  // namespace
}  // namespace pages::live_logic_test
