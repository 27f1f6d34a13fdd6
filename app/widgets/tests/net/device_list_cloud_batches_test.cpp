// The controller over the real device-list provider, cloudsim (the list and the wake-up
// servers) and camsim: ten cameras on line whose connections dropped open their
// sessions again as batches of 4, 4 and 2; the NVR connects outside the batches and the
// sleeping battery camera is left alone. Before the controller's load the provider has
// loaded the list, learnt the wake-up states and connected the cameras once, and camsim
// has closed those sessions.
#include "cloud_fleet_world.h"
#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "session_batches.h"

namespace widgets::testing {
namespace {

constexpr const char* kSleeper = "DLCWS1";
constexpr const char* kNvr = "DLCWN1";

std::string cameraId(int i) { return "DLCWB" + std::to_string(i); }

nlohmann::ordered_json listed(const std::string& id, const std::string& type, const std::string& time,
                              const std::string& password) {
  return CloudFleetTest::listedDevice(id, id, type, time, password);
}

nlohmann::ordered_json cloudFixture() {
  auto data = testsupport::CloudsimFixture::defaultFixture();
  data["devices"] = nlohmann::ordered_json::array();
  nlohmann::json states = nlohmann::json::array();
  // Newest first in the provider's order: camera 0 was added last.
  for (int i = 0; i < 10; ++i) {
    data["devices"].push_back(listed(cameraId(i), "IPC", "2024-03-" + std::to_string(20 - i) + " 10:00:00", "pw"));
    states.push_back({{"did", cameraId(i)}, {"server", "wifi"}, {"node", 0}, {"status", "activation"}});
  }
  data["devices"].push_back(listed(kSleeper, "IPC", "2024-03-02 10:00:00", "pw"));
  data["devices"].push_back(listed(kNvr, "NVR", "2024-03-01 10:00:00", "pswrNvr1"));
  states.push_back({{"did", kSleeper}, {"server", "wifi"}, {"node", 0}, {"status", "sleep"}});
  data["wakeup"] = CloudFleetTest::wakeupOf(states);
  return data;
}

nlohmann::json camsimFixture(const nlohmann::json& wakeupPorts) {
  const int wakeNode = wakeupPorts["wifi"]["nodes"][0].get<int>();
  nlohmann::json devices = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) devices.push_back({{"id", cameraId(i)}, {"password", "pw"}, {"connect_delay_ms", 150}});
  devices.push_back({{"id", kSleeper},
                     {"kind", "battery"},
                     {"password", "pw"},
                     {"wake_state", "sleep"},
                     {"wake_node", "127.0.0.1:" + std::to_string(wakeNode)}});
  devices.push_back({{"id", kNvr}, {"kind", "nvr"}, {"password", "pswrNvr1"}, {"channel_count", 1}});
  return {{"devices", devices}};
}

class DeviceListCloudBatchesTest : public CloudFleetTest {
 protected:
  static void SetUpTestSuite() { startFleet(cloudFixture(), camsimFixture); }
  static void TearDownTestSuite() { stopFleet(); }
  void SetUp() override { setUpFleet({"DLCW"}, QDateTime::currentDateTime()); }
};

TEST_F(DeviceListCloudBatchesTest, DroppedCamerasReconnectInBatchesOfFourAndAReloadKeepsTheEntries) {
  // The provider's own load: the wake-up servers tell each camera's state.
  auto first = std::make_shared<bool>(false);
  provider_->loadDevices(false).then([first](const ModelList&) { *first = true; });
  ASSERT_TRUE(waitFor([first] { return *first; }));
  ASSERT_TRUE(waitFor([&] {
    for (int i = 0; i < 10; ++i)
      if (!model(cameraId(i)) || model(cameraId(i))->onLineStatus.value() != model::DeviceOnLineState::online)
        return false;
    return model(kSleeper) && model(kSleeper)->onLineStatus.value() == model::DeviceOnLineState::sleep;
  }));

  // Connected once, then dropped: the cameras close their sessions (a short sleep).
  for (int i = 0; i < 10; ++i) core::launch(provider_->connectDevice(model(cameraId(i)), false), "connect");
  ASSERT_TRUE(waitFor([&] {
    for (int i = 0; i < 10; ++i)
      if (model(cameraId(i))->connectState.value() != model::DeviceConnectState::connected) return false;
    return true;
  }));
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(cam_->control({{"cmd", "set_wake_state"}, {"device", cameraId(i)}, {"state", "sleep"}}));
    ASSERT_TRUE(cam_->control({{"cmd", "set_wake_state"}, {"device", cameraId(i)}, {"state", "online"}}));
  }
  ASSERT_TRUE(waitFor([&] {
    for (int i = 0; i < 10; ++i)
      if (model(cameraId(i))->connectState.value() == model::DeviceConnectState::connected) return false;
    return true;
  }));
  const size_t before = cam_->readLog().size();

  auto& logic = putLogic();
  ASSERT_TRUE(finished(logic.loadDevices(true)));
  ASSERT_TRUE(waitFor([&] { return !sessionsOpened(cam_->readLog(), kNvr).empty(); }));
  auto log = cam_->readLog();
  log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(before));
  EXPECT_TRUE(sessionsInBatchesOfFour(log, "DLCWB"));
  EXPECT_TRUE(sessionsOpened(log, kSleeper).empty());
  EXPECT_EQ(sessionsOpened(log, kNvr).size(), 1u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(model(cameraId(i))->connectState.value(), model::DeviceConnectState::connected) << i;

  // A reload (the list asked afresh from cloudsim) keeps each entry's view settings.
  auto recorder = logic.getDModelById(kNvr);
  auto camera = logic.getDModelById(cameraId(3));
  ASSERT_TRUE(recorder && camera);
  recorder->coverDirLive = "/covers/kept";
  recorder->liveCoverRefreshTick.set(7);
  recorder->ownDevice().isNvrRelayFold.set(false);
  recorder->livePlayMaskNvr.setValue(0b101);
  recorder->livePlayResolutionMaskNvr.setValue(0b10);
  recorder->liveNvrPlayAll.set(true);
  recorder->deviceLiveSelectedNvrChannel.set(5);
  camera->liveCoverRefreshTick.set(3);
  const size_t asked = cloud_->requestsTo("/device/v2/show").size();
  ASSERT_TRUE(finished(logic.loadDevices(true)));
  EXPECT_GT(cloud_->requestsTo("/device/v2/show").size(), asked);
  auto reloaded = logic.getDModelById(kNvr);
  ASSERT_TRUE(reloaded);
  ASSERT_NE(reloaded, recorder);
  EXPECT_EQ(reloaded->coverDirLive, std::optional<std::string>("/covers/kept"));
  EXPECT_EQ(reloaded->liveCoverRefreshTick.value(), 7);
  EXPECT_TRUE(reloaded->isExpandedNvr.value());
  EXPECT_EQ(reloaded->livePlayMaskNvr.value(), 0b101);
  EXPECT_EQ(reloaded->livePlayResolutionMaskNvr.value(), 0b10);
  EXPECT_TRUE(reloaded->liveNvrPlayAll.value());
  EXPECT_EQ(reloaded->deviceLiveSelectedNvrChannel.value(), 5);
  EXPECT_EQ(logic.getDModelById(cameraId(3))->liveCoverRefreshTick.value(), 3);
}

}  // namespace
}  // namespace widgets::testing
