// The reconnect part alone over a state of its own and a recording live play: play all
// starts each connected camera and stops a start again when a newer batch (stop all)
// began while it ran; stop all stops every listed device and ends the time-limit tick;
// a camera that is not connected is started once its connection is back.
#include <gtest/gtest.h>
#include <QTest>

#include "await_task.h"
#include "core/coro.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/parts/control_joystick_logic.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_row_selection.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "placement_fixture.h"
#include "platform/shared_reply.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using Calls = std::vector<std::string>;
using model::DeviceConnectState;

class RecordingReconnectPlay final : public LiveReconnectPlay {
 public:
  Calls calls;
  // Set, a camera start waits for it.
  std::shared_ptr<platform::SharedReply<bool>> gate;
  QCoro::Task<bool> startCamera(std::string deviceId, bool automaticReconnect) override {
    calls.push_back("start " + deviceId + (automaticReconnect ? " reconnect" : ""));
    if (auto held = gate) (void)co_await platform::SharedReply<bool>::wait(held);
    co_return true;
  }
  QCoro::Task<bool> restartReconnectedNvrChannels(std::string deviceId, uint64_t, uint64_t) override {
    calls.push_back("restart nvr " + deviceId);
    co_return true;
  }
  QCoro::Task<void> stopCamera(std::string deviceId) override {
    calls.push_back("stop " + deviceId);
    co_return;
  }
  QCoro::Task<void> switchNvrPlayAll(std::shared_ptr<model::DeviceDesktop> nvr, bool on) override {
    calls.push_back("nvr play all " + nvr->ownDevice().id + (on ? " on" : " off"));
    co_return;
  }
  QCoro::Task<void> stopAllDevices(std::vector<std::shared_ptr<model::DeviceDesktop>> devices) override {
    calls.push_back("stop all " + std::to_string(devices.size()));
    co_return;
  }
};

class IdleTimeLimitPlay final : public LiveTimeLimitPlay {
 public:
  QCoro::Task<bool> pauseTimedOutDevice(std::string) override { co_return true; }
  QCoro::Task<void> stopTimedOutDevice(std::string) override { co_return; }
  QCoro::Task<bool> replayCamera(std::string) override { co_return true; }
  QCoro::Task<bool> replayNvrChannels(std::string, uint64_t, uint64_t) override { co_return true; }
  void syncNvrPlayAll(model::DeviceDesktop&) override {}
};

class NoRowSelection final : public LiveRowSelection {
 public:
  void syncSelectItems(std::shared_ptr<model::DeviceModel>, int, bool, std::optional<int>) override {}
  void syncSelectSubItems(std::shared_ptr<model::DeviceDesktop>, int, int, bool, std::optional<int>) override {}
};

std::shared_ptr<model::DeviceDesktop> reconnectingCamera(const std::string& id, DeviceConnectState state) {
  auto entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, nullptr));
  entry->ownDevice().connectState.set(state);
  return entry;
}

class TwoCameras final : public LiveDeviceDirectory {
 public:
  std::vector<std::shared_ptr<model::DeviceDesktop>> entries{reconnectingCamera("CAM1", DeviceConnectState::connected),
                                                             reconnectingCamera("CAM2", DeviceConnectState::disconnect)};
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override { return entries; }
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string& id) override {
    for (const auto& entry : entries) {
      if (entry->ownDevice().id == id) return entry;
    }
    return nullptr;
  }
};

class LiveReconnectPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locator->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
    ASSERT_NO_FATAL_FAILURE(player.open());
  }

  testsupport::ScopedGlobalLocator locator;
  placement_test::PlacementWorld world;
  AppVideoPreviewState state{world.sources, nullptr};
  placement_test::PlayerOnFakeChannel player;
  TwoCameras devices;
  NoLiveExtensionWindows extensions;
  IdleTimeLimitPlay limitPlay;
  LiveTimeLimitLogic limit{LiveTimeLimitNeeds{state, player.player, devices, limitPlay}};
  ControlJoystickLogic joystick{state};
  NoRowSelection rows;
  LivePtzTargets ptz{LivePtzTargetsNeeds{state, joystick, devices, nullptr, rows}};
  RecordingReconnectPlay play;
  LiveReconnectLogic reconnect{
      LiveReconnectNeeds{state, player.player, devices, extensions, world.saved, world.allocator, limit, ptz, play}};
};

TEST_F(LiveReconnectPartTest, AStartOvertakenByStopAllIsStoppedAgainAndAWaitingCameraStartsOnceConnected) {
  play.gate = std::make_shared<platform::SharedReply<bool>>();
  core::launch(reconnect.switchAllLivePlay(true), "play all");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !play.calls.empty(); }, 2000));
  EXPECT_EQ(play.calls, (Calls{"start CAM1"})) << "the connected camera starts first";

  limit.startTimedTimer();
  ASSERT_TRUE(testsupport::awaitTaskVoid(reconnect.switchAllLivePlay(false)));
  EXPECT_FALSE(limit.timedTimerActive()) << "stop all ends the tick";
  play.gate->set(true);  // the first batch's start ends after the stop
  ASSERT_TRUE(QTest::qWaitFor([&] { return play.calls.size() == 3; }, 2000));
  EXPECT_EQ(play.calls, (Calls{"start CAM1", "stop all 2", "stop CAM1"}))
      << "the overtaken start is stopped, and its batch starts nothing more";
  EXPECT_EQ(reconnect.playAllBatchId(), 2);

  play.gate.reset();
  play.calls.clear();
  ASSERT_TRUE(testsupport::awaitTaskVoid(reconnect.switchAllLivePlay(true)));
  EXPECT_EQ(play.calls, (Calls{"start CAM1"})) << "the camera that is not connected waits";
  devices.entries[1]->ownDevice().connectState.set(DeviceConnectState::connected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return play.calls.size() == 2; }, 2000));
  EXPECT_EQ(play.calls, (Calls{"start CAM1", "start CAM2"}));
  EXPECT_EQ(reconnect.backgroundConnectionCount(), 0u);

  reconnect.close();
  play.calls.clear();
  ASSERT_TRUE(testsupport::awaitTaskVoid(reconnect.switchAllLivePlay(true)));
  EXPECT_TRUE(play.calls.empty()) << "a closed part starts nothing";
}

}  // namespace
}  // namespace pages::live_logic_test
