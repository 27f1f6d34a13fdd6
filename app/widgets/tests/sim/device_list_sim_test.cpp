// The device-list controller against camsim: the card's recording days and the
// heartbeats of an NVR whose channels are on line, off line, asleep and unknown.
#include <QDateTime>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/service_locator.h"
#include "device/device_event_bus.h"
#include "device_list_sim_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "session_batches.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets::testing {
namespace {

// Drives the controller with real sessions to camsim and checks it from two sides: the state it
// sets on models, and the commands and session events that camsim logged. The scripted provider
// supplies the device list and records the controller's calls, while connectSession() stands in as
// its connector and opens the sessions. One camsim serves the whole suite, so the tests use
// separate device ids and one test's traffic does not enter another's counts. Models, provider and
// listeners are set up before the load or connect that uses them. The constant is the limit for
// each wait, in milliseconds.
constexpr int kWaitMs = 20000;

// The ten DLSTB cameras connect with a delay of 150 ms, which keeps the logins of a batch open
// long enough for overlapping batches to show in the log. DLSTC1's card is generated from 10
// December for two days, giving 20261210 and 20261211. The channels of DLSTN1 differ in one
// respect each, and the heartbeat test reads the four results by channel number.
nlohmann::json fixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "DLSTC1", "password": "pw",
     "card": {"generate": {"first_day": "20261210", "days": 2, "files_per_day": 2, "types": [0]}}},
    {"id": "DLSTB0", "password": "pw", "connect_delay_ms": 150}, {"id": "DLSTB1", "password": "pw", "connect_delay_ms": 150},
    {"id": "DLSTB2", "password": "pw", "connect_delay_ms": 150}, {"id": "DLSTB3", "password": "pw", "connect_delay_ms": 150},
    {"id": "DLSTB4", "password": "pw", "connect_delay_ms": 150}, {"id": "DLSTB5", "password": "pw", "connect_delay_ms": 150},
    {"id": "DLSTB6", "password": "pw", "connect_delay_ms": 150}, {"id": "DLSTB7", "password": "pw", "connect_delay_ms": 150},
    {"id": "DLSTB8", "password": "pw", "connect_delay_ms": 150}, {"id": "DLSTB9", "password": "pw", "connect_delay_ms": 150},
    {"id": "DLSTS1", "kind": "battery", "password": "pw", "wake_state": "sleep"},
    {"id": "DLSTN2", "kind": "nvr", "password": "npw", "channel_count": 1},
    {"id": "DLSTN1", "kind": "nvr", "password": "npw", "channels": [
      {"chn": 0, "heart": {"nettype": 1, "signal": 60}},
      {"chn": 1, "wake_state": "offline"},
      {"chn": 2, "wake_state": "sleep", "heart": {"nettype": 2}},
      {"chn": 3, "heart": {"addstate": 7}}]}
  ]})");
}

class DeviceListSimTest : public DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }
  void SetUp() override { setUpWorld({"DLST"}); }

  // A listed device's model, on line with its connection dropped.
  ModelPtr listedModel(const std::string& id, const std::string& password, const std::string& type) {
    // Online but disconnected is the state in which a load is expected to open a session. The
    // entry is also registered in the device manager, and the fixture's teardown removes it and
    // destroys its session.
    auto model = std::make_shared<model::DeviceModel>(id, listed(id, password, type));
    model->onLineStatus.set(model::DeviceOnLineState::online);
    model->connectState.set(model::DeviceConnectState::disconnect);
    return model;
  }
  // Connects the model's session for real; the model follows the outcome.
  static QCoro::Task<void> connectSession(ModelPtr model) {
    auto session = model->data->device();
    const bool nvr = model->data->type() == "NVR";
    auto connecting = nvr ? session->connectNVRDevice() : session->connect(true, false);
    const auto state = co_await std::move(connecting);
    model->connectState.set(state == device::CameraConnectState::connected ? model::DeviceConnectState::connected
                                                                           : model::DeviceConnectState::offline);
  }
};

// Ten dropped cameras, a sleeping battery camera and an NVR: the cameras' sessions open
// as batches of 4, 4 and 2, the NVR connects outside the batches, the sleeper not at all.
TEST_F(DeviceListSimTest, ALoadOpensCameraSessionsInBatchesOfFour) {
  ModelList list;
  for (int i = 0; i < 10; ++i) list.push_back(listedModel("DLSTB" + std::to_string(i), "pw", "IPC"));
  auto sleeper = listedModel("DLSTS1", "pw", "IPC");
  sleeper->onLineStatus.set(model::DeviceOnLineState::sleep);
  // The sleeper goes in between the fifth and sixth cameras, inside what should be the second
  // batch. If it took up a place there, the batches would no longer be 4, 4 and 2.
  list.insert(list.begin() + 5, sleeper);
  list.push_back(listedModel("DLSTN2", "npw", "NVR"));
  provider_->models = list;
  provider_->connector = connectSession;
  auto& logic = putLogic();
  ASSERT_TRUE(await(logic.loadDevices(true)));
  // The NVR connects outside the batches, so the end of the load is not taken as proof that its
  // session has opened.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !eventsOf("DLSTN2", "session_open").empty(); }, kWaitMs));

  // In camsim's log: which batch each session belongs to, and no session of a batch
  // before the last login of the batch before.
  EXPECT_TRUE(sessionsInBatchesOfFour(camsim_->readLog(), "DLSTB"));
  EXPECT_TRUE(eventsOf("DLSTS1", "session_open").empty());
  EXPECT_EQ(eventsOf("DLSTN2", "session_open").size(), 1u);
  // Skips the sleeper at index 5: cameras 0 to 4 keep their index and cameras 5 to 9 are found one
  // further on, at 6 to 10.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(list[i < 5 ? i : i + 1]->connectState.value(), model::DeviceConnectState::connected);
}

TEST_F(DeviceListSimTest, RecordDaysAreAskedOncePerSessionAndSetThePresenceCode) {
  const auto entry = listed("DLSTC1", "pw", "IPC");
  ASSERT_TRUE(entry && entry->device());
  ASSERT_EQ(connect(*entry->device()), device::CameraConnectState::connected);
  auto& logic = putLogic();
  ASSERT_TRUE(await(logic.updateRecordTypeSearchDate("DLSTC1")));
  ASSERT_TRUE(await(logic.updateRecordTypeSearchDate("DLSTC1")));
  // Two updates, one date query: the second call on the same session is answered without asking
  // the camera again.
  EXPECT_EQ(commandsWith("DLSTC1", "get_record_file.cgi?GetType=date&").size(), 1u);
  EXPECT_EQ(logic.state().listDates["DLSTC1"], (std::vector<std::string>{"20261210", "20261211"}));
  // The lookup gives a null pointer for an id without an entry; the fallback 0 turns that into a
  // failed comparison instead of a crash.
  EXPECT_EQ(sync_->deviceHasRecordFile.find("DLSTC1") ? *sync_->deviceHasRecordFile.find("DLSTC1") : 0, 2);
  // An unknown id changes nothing.
  ASSERT_TRUE(await(logic.updateRecordTypeSearchDate("NOSUCH")));
  EXPECT_FALSE(sync_->deviceHasRecordFile.contains("NOSUCH"));
}

TEST_F(DeviceListSimTest, NvrHeartbeatsSetTheChannelStatesAndReachNothingOnceClosed) {
  auto nvrModel = std::make_shared<model::DeviceModel>("DLSTN1", nullptr);
  std::vector<ModelPtr> channels;
  stores::DeviceList::ChannelModels held;
  for (int i = 0; i < 4; ++i) {
    auto channel = std::make_shared<model::DeviceModel>("DLSTN1_" + std::to_string(i), nullptr);
    channel->nvrId = channel->id;
    channels.push_back(channel);
    held.push_back(channel);
  }
  stores::DeviceManager::getInstance().addDeviceModelMap("DLSTN1", held);
  // The NVR's first login reports new channel counts: the list is reloaded from the
  // provider then.
  provider_->models = {nvrModel};
  // The reload registers the same channel objects again, so the heartbeats after it still reach
  // the models that this test holds and checks.
  provider_->onLoad = [held] { stores::DeviceManager::getInstance().addDeviceModelMap("DLSTN1", held); };
  auto& logic = putLogic();
  logic.state().devices.assign({nvrModel});
  auto entry = std::make_shared<model::DeviceDesktop>(nvrModel);
  entry->coverDirLive = "/covers";
  logic.state().desktopDevices.assign({entry});

  std::vector<std::string> hearts;
  // Subscribed before the connect so that the first heartbeat cannot be missed. The returned
  // subscription is kept in a variable for the rest of the test.
  auto seen = device::uiEventBus().subscribe<device::EventRefreshNvr>(
      [&hearts](const device::EventRefreshNvr& event) { hearts.push_back(event.heartbeat); });
  // The explicit this-> is needed: within its own initialiser the new variable already hides the
  // fixture's method of the same name.
  auto session = this->session("DLSTN1", "npw", "NVR");
  ASSERT_EQ(await(session->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !hearts.empty(); }, kWaitMs)) << commandsWith("DLSTN1", "heart").size();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return nvrModel->connectState.value() == model::DeviceConnectState::connected; }, kWaitMs))
      << hearts[0];
  // A heartbeat alone is not enough to go on. The reload it sets off has to finish as well, or the
  // channel states and the call count below could be read half-way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logic.state().refreshNvrDevices.value(); }, kWaitMs));

  EXPECT_EQ(nvrModel->connectState.value(), model::DeviceConnectState::connected);
  EXPECT_EQ(nvrModel->nvrNetType.value(), model::NvrNetType::wired);
  EXPECT_EQ(channels[0]->onLineStatus.value(), model::DeviceOnLineState::online);
  // Values are converted on the way from heartbeat to model: channel 0's nettype 1 is stored as
  // the text "2" and its signal 60 as "60". Channel 2 reports nettype 2 without a signal, and its
  // SIM strength becomes 0 rather than staying empty. Channel 3's addstate 7 ends as none.
  EXPECT_EQ(channels[0]->externwifi.value(), std::optional<std::string>("2"));
  EXPECT_EQ(channels[0]->wifiSign.value(), std::optional<std::string>("60"));
  EXPECT_EQ(channels[1]->onLineStatus.value(), model::DeviceOnLineState::offline);
  EXPECT_EQ(channels[1]->connectState.value(), model::DeviceConnectState::disconnect);
  EXPECT_EQ(channels[2]->onLineStatus.value(), model::DeviceOnLineState::sleep);
  EXPECT_EQ(channels[2]->simCardSignalStrength.value(), std::optional<int64_t>(0));
  EXPECT_EQ(channels[3]->onLineStatus.value(), model::DeviceOnLineState::none);
  EXPECT_EQ(std::count(provider_->calls.begin(), provider_->calls.end(), "getNVRListInfo DLSTN1"), 1);

  // A further heart (a channel fell asleep) does not reload the list again.
  ASSERT_TRUE(camsim_->control({{"cmd", "set_wake_state"}, {"device", "DLSTN1_0"}, {"state", "sleep"}}));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return channels[0]->onLineStatus.value() == model::DeviceOnLineState::sleep; }, kWaitMs));
  EXPECT_EQ(std::count(provider_->calls.begin(), provider_->calls.end(), "getNVRListInfo DLSTN1"), 1);

  // Closed, the controller hears nothing more.
  core::Locator::global().deleteInstance<AppDeviceLogic>();
  ASSERT_TRUE(camsim_->control({{"cmd", "set_wake_state"}, {"device", "DLSTN1_0"}, {"state", "online"}}));
  ASSERT_TRUE(camsim_->control({{"cmd", "set_wake_state"}, {"device", "DLSTN1_1"}, {"state", "online"}}));
  // Nothing can be waited for when nothing should happen, so the test gives heartbeats a fixed 1.5
  // seconds to arrive. The session stays open meanwhile; destroying it earlier would stop them and
  // the check would prove nothing. Channel 0 must keep the sleep set above and channel 1 its first
  // offline, though camsim now has both online.
  QTest::qWait(1500);
  EXPECT_EQ(channels[0]->onLineStatus.value(), model::DeviceOnLineState::sleep);
  EXPECT_EQ(channels[1]->onLineStatus.value(), model::DeviceOnLineState::offline);
  core::launch(session->deviceDestroy(), "destroy NVR session");
}

}  // namespace
}  // namespace widgets::testing
