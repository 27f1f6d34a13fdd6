/*
 * Runs the local replay panel's handlers against a fake native player and checks both what reaches
 * that player and what stays in the shared state. The fixture seeds the device list and the sync
 * service's two maps, cell to device and device to cells, which the handlers use to get from a
 * texture id to a device. Pause, speed and recording go out through replay ports that just log
 * their arguments, while layout, page, swap, listen and volume end in player calls read back by
 * method name. Player answers must be set before the handler that needs them runs.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <tuple>
#include <vector>

#include "../app_cloud_play/cloud_play_test_world.h"
#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_loca_play/local_replay_audio.h"
#include "pages/app_loca_play/local_video_panel_handlers.h"
#include "player_binding/app_player_desktop.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::local_play {
namespace {

using player_binding::LayoutMode;

// The panel's handlers over a fake native player, the device list (a camera CAM and an
// NVR) and the sync service: CAM plays in cell 11, the NVR's channel 1 in cell 21.
class LocalVideoPanelHandlersTest : public testworld::CloudPlayTestWorld {
 protected:
  LocalVideoPanelHandlersTest() : CloudPlayTestWorld(QDateTime(QDate(2024, 3, 5), QTime(12, 0))) {
    // These answers have to be in place before the start below; a test that needs a refusal
    // replaces one later.
    for (const char* method : {"initialOBS", "setLayoutType", "setPageId", "switchPosition"})
      player_.answer(method, engine::EncodableValue(true));
    core::launch(facade_.initialOBS("", 1.0, "", "", 0, 0, 0), "player start");
    // An isInit without a value counts as not ready. EXPECT is used because gtest's fatal
    // assertions cannot stand in a constructor, so a timeout is recorded as a failure and the
    // setup still goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return facade_.isInit().value_or(false); }, 5000));
    // Drops the calls made during the start, so that tests can compare the full list of calls with
    // their own.
    player_.clear();

    auto nvr = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("NVR", nullptr));
    nvr->isNvr = true;
    auto camera = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("CAM", nullptr));
    devices().state().desktopDevices.assign({camera, nvr});
    sync().videoToDeviceMap.put(11, "CAM");
    sync().videoToDeviceMap.put(21, "NVR_1");
    // The position in the list matters: CAM has -1, no cell, in its first slot and cell 11 in its
    // second.
    sync().deviceIdToVideoMapRplay.put("CAM", {-1, 11});
    sync().deviceIdToVideoMapRplay.put("NVR_1", {21});

    LocalPanelReplayPorts replay;
    // The lambda is a plain forwarder and the coroutine is a member function, so the coroutine's
    // frame holds its own copies of the arguments and does not lean on the closure.
    replay.switchPause = [this](std::string deviceId, bool pause, int slot) {
      return fakePause(deviceId, pause, slot);
    };
    replay.setReplaySpeed = [this](int64_t texture, double speed) { return fakeSpeed(texture, speed); };
    replay.toggleRecordingM = [this](int64_t texture, bool recording) { recordings_.emplace_back(texture, recording); };
    audio_ = std::make_unique<LocalReplayAudio>(state_, sync(), sync(),
                                                LocalAudioPorts::fromServices(devices(), facade_, nullptr));
    // Takes *audio_, so the audio object has to be built first.
    panel_ = std::make_unique<LocalVideoPanelHandlers>(state_, facade_, sync(), devices(), *audio_, replay);
  }

  widgets::AppDeviceLogic& devices() { return core::Locator::global().find<widgets::AppDeviceLogic>(); }
  QCoro::Task<bool> fakePause(std::string deviceId, bool pause, int slot) {
    pauses_.emplace_back(deviceId, pause, slot);
    co_return true;
  }
  QCoro::Task<void> fakeSpeed(int64_t texture, double speed) {
    speeds_.emplace_back(texture, speed);
    co_return;
  }
  // The (mode, first, second) arguments of each call of the method.
  std::vector<std::vector<int64_t>> sent(const std::string& method) const {
    // Fits only calls whose arguments are a list of whole numbers; switchAudio carries a bool, so
    // its test unpacks the list by hand.
    std::vector<std::vector<int64_t>> calls;
    for (const auto& call : player_.callsOf(method)) {
      std::vector<int64_t> values;
      for (const auto& value : std::get<engine::EncodableList>(call.arguments)) values.push_back(value.LongValue());
      calls.push_back(values);
    }
    return calls;
  }
  void run(QCoro::Task<void> task) {
    // The task is launched, not awaited, so checks placed after run() rely on the settling below
    // to see its effects.
    core::launch(std::move(task), "panel");
    settle();
    settle();
  }

  // Declared ahead of audio_ and panel_, which are built on it: members are destroyed in reverse
  // order, so the panel goes first and the state outlives both.
  AppLocalPlayState state_;
  std::vector<std::tuple<std::string, bool, int>> pauses_;
  std::vector<std::pair<int64_t, double>> speeds_;
  std::vector<std::pair<int64_t, bool>> recordings_;
  std::unique_ptr<LocalReplayAudio> audio_;
  std::unique_ptr<LocalVideoPanelHandlers> panel_;
};

TEST_F(LocalVideoPanelHandlersTest, SpeedListsFollowTheDeviceShown) {
  const std::vector<double> camera{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 4.0};
  EXPECT_EQ(panel_->getSpeedList(99), camera) << "no device";
  EXPECT_EQ(panel_->getSpeedList(11), camera);
  // Cell 21 maps to the channel id "NVR_1" while the device list holds only "NVR"; the recorder's
  // speeds are still expected, 0.5 to 16 without the quarter steps.
  EXPECT_EQ(panel_->getSpeedList(21), (std::vector<double>{0.5, 1.0, 2.0, 4.0, 8.0, 16.0}));
}

TEST_F(LocalVideoPanelHandlersTest, ALayoutComesBackOnItsPage) {
  const int grid2x2 = player_binding::indexOf(LayoutMode::grid2x2);
  const int grid3x3 = player_binding::indexOf(LayoutMode::grid3x3);
  run(panel_->updatePlayerPage(2, grid2x2));
  EXPECT_EQ(sent("setPageId"), (std::vector<std::vector<int64_t>>{{1, grid2x2, 2}}));
  run(panel_->handleLayoutChange(LayoutMode::grid3x3));
  EXPECT_EQ(state_.currentLayoutMode.value(), LayoutMode::grid3x3);
  // 3x3 has had no page set, so it opens on 0; page 2 stays remembered for 2x2 and returns with it
  // below.
  EXPECT_EQ(state_.currentPage.value(), 0);
  run(panel_->handleLayoutChange(LayoutMode::grid2x2));
  EXPECT_EQ(state_.currentPage.value(), 2);
  EXPECT_EQ(sent("setLayoutType"), (std::vector<std::vector<int64_t>>{{1, grid3x3}, {1, grid2x2}}));
  EXPECT_EQ(sent("setPageId").size(), 1u) << "a layout change does not tell the page";
  // The sync service keeps the layout per play mode; the pointer is checked before the next line
  // dereferences it.
  ASSERT_NE(sync().currentLayoutMode.find(sync().activePlayMode.value()), nullptr);
  EXPECT_EQ(*sync().currentLayoutMode.find(sync().activePlayMode.value()), LayoutMode::grid2x2);
}

TEST_F(LocalVideoPanelHandlersTest, SwapsFollowOnlyThePlayersYes) {
  state_.textureIds.update([](std::vector<int64_t>& ids) { ids[0] = 11, ids[1] = 21; });
  player_.answer("switchPosition", engine::EncodableValue(false));
  run(panel_->handleVideoSwap(0, 1));
  EXPECT_EQ(sent("switchPosition"), (std::vector<std::vector<int64_t>>{{1, 0, 1}}));
  // The player refused, so the order of the cells stays 11, 21 although the call was sent.
  EXPECT_EQ(state_.textureIds.value()[0], 11);
  player_.answer("switchPosition", engine::EncodableValue(true));
  // Without this the refused swap's call would still be listed and the emptiness check below would
  // fail.
  player_.clear();
  run(panel_->handleVideoSwap(0, 16));  // beyond the list
  EXPECT_TRUE(sent("switchPosition").empty());
  run(panel_->handleVideoSwap(1, 0));
  EXPECT_EQ(state_.textureIds.value()[0], 21);
  EXPECT_EQ(state_.textureIds.value()[1], 11);
  panel_->handleVideoTap(3);
  EXPECT_EQ(state_.selectedTextureIndex.value(), 3);
}

TEST_F(LocalVideoPanelHandlersTest, CellRequestsReachTheDeviceShown) {
  sync().videoToDeviceMap.put(12, "CAM");  // shows CAM but is not among its replay cells
  // Each id fails differently: 99 maps to no device, 12 maps to CAM but is missing from its cells
  // {-1, 11}, and -1 is in that list yet maps to no device.
  for (int64_t texture : {int64_t{99}, int64_t{12}, int64_t{-1}}) run(panel_->handlePlayPause(texture, false));
  EXPECT_TRUE(pauses_.empty());
  run(panel_->handlePlayPause(11, false));
  run(panel_->handlePlayPause(21, true));
  // The flag is inverted on the way: false for cell 11 arrives as pause = true, true for cell 21
  // as pause = false. Both go out with slot -1.
  EXPECT_EQ(pauses_, (std::vector<std::tuple<std::string, bool, int>>{{"CAM", true, -1}, {"NVR_1", false, -1}}));

  panel_->handleSpeedChange(21, 8.0);
  panel_->handleRecording(11, true);
  settle();
  EXPECT_EQ(speeds_, (std::vector<std::pair<int64_t, double>>{{21, 8.0}}));
  EXPECT_EQ(recordings_, (std::vector<std::pair<int64_t, bool>>{{11, true}}));
}

TEST_F(LocalVideoPanelHandlersTest, ListenAndVolumeReachThePlayerThroughTheTemporaryHandle) {
  device("CAM");  // listed, without a session of its own
  // With no session for CAM, this 9 is the handle expected as the first argument of both player
  // calls below.
  state_.deviceTempClientPtr.put("CAM", 9);
  player_.answer("switchAudio", engine::EncodableValue(true));
  player_.answer("setAudioVolume", engine::EncodableValue(true));
  panel_->handleAudioListen(11, true);
  settle();
  // Kept as a local copy because listen below is a reference into it.
  const auto switches = player_.callsOf("switchAudio");
  ASSERT_EQ(switches.size(), 1u);
  const auto& listen = std::get<engine::EncodableList>(switches[0].arguments);
  EXPECT_EQ(listen[0].LongValue(), 9);
  EXPECT_EQ(listen[1].LongValue(), 1);
  EXPECT_TRUE(std::get<bool>(listen[2]));
  EXPECT_EQ(listen[3].LongValue(), -1);
  const auto cell = sync().getVideoControlState(1, 11);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->isListening.value());

  EXPECT_TRUE(QCoro::waitFor(panel_->handleAudioVolumeChange(11, 200)));
  // The requested 200 is capped at 150, and the capped value is both sent to the player and stored
  // in the cell's state.
  EXPECT_EQ(sent("setAudioVolume"), (std::vector<std::vector<int64_t>>{{9, 1, 150, -1}}));
  EXPECT_EQ(cell->audioVolume.value(), 150);
}

}  // namespace
}  // namespace pages::local_play
