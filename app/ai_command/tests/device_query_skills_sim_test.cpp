// The device skills over states camsim reports through real sessions: a charging
// battery camera and a Wi-Fi camera read by the status query, and an NVR whose
// heartbeat carries its uplink signal and the network of each channel, with an empty
// slot between its two channels.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "ai_command/ai_command_logger.h"
#include "ai_command/ai_command_skill_registry.h"
#include "ai_command/skills/built_in_skills.h"
#include "core/coro.h"
#include "device/commands/status_command.h"
#include "device_list_sim_world.h"
#include "model/providers/device/device_provider.h"
#include "stores/device_manager.h"

namespace ai_command {
namespace {

using ModelPtr = std::shared_ptr<model::DeviceModel>;

constexpr int kWaitMs = 20000;

nlohmann::json fixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "AICMB1", "kind": "battery", "password": "pw", "status": {"isCharge": "1", "batteryRate": "90"}},
    {"id": "AICMW1", "password": "pw", "status": {"wifi_signal_quality": "-52"}},
    {"id": "AICMN1", "kind": "nvr", "password": "npw", "uplink": {"nettype": 1, "signal": 70, "wifiname": "shop"},
     "channels": [
      {"chn": 0, "heart": {"nettype": 1, "signal": 60}},
      {"chn": 2, "heart": {"nettype": 0}}]}
  ]})");
}

class DeviceQuerySkillsSimTest : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }
  void SetUp() override {
    setUpWorld({"AICM"});
    ASSERT_TRUE(folder_.isValid());
    model::DeviceProvider::resetSharedState();
    for (auto& skill : builtInSkills()) registry_.registerSkill(std::move(skill));
  }
  void TearDown() override {
    statusRows_.reset();
    model::DeviceProvider::resetSharedState();
    DeviceListSimWorld::TearDown();
  }

  ModelPtr listedModel(const std::string& id, const std::string& password, const std::string& type,
                       const std::string& name) {
    auto model = std::make_shared<model::DeviceModel>(id, listed(id, password, type));
    model->name.set(name);
    model->onLineStatus.set(model::DeviceOnLineState::online);
    return model;
  }
  // Connects the camera's session and applies camsim's status reply through the device
  // provider's status rows, as a list load does.
  bool connectAndReadStatus(const ModelPtr& model) {
    auto session = model->data->device();
    if (connect(*session) != device::CameraConnectState::connected) return false;
    model->connectState.set(model::DeviceConnectState::connected);
    auto* status = session->layer<device::StatusCommand>();
    const auto record = status ? await(status->getStatus(false)).value_or(nullptr) : nullptr;
    if (!record) return false;
    statusRows_->applyStatus(*session, session->id, record, model);
    return true;
  }
  // Slot `index` of the NVR's channel list as a list load leaves it: known but not yet
  // heard from, or, without a camera, in the state "none".
  static ModelPtr channel(const std::string& nvrId, int index, const std::string& name, bool empty = false) {
    auto model = std::make_shared<model::DeviceModel>(nvrId + "_" + std::to_string(index), nullptr);
    model->nvrId = model->id;
    model->name.set(name);
    model->connectState.set(empty ? model::DeviceConnectState::none : model::DeviceConnectState::disconnect);
    return model;
  }

  nlohmann::ordered_json run(const std::string& line) {
    auto task = registry_.handle(AiCommandContext{&registry_, &logger_}, AiCommandRequest::fromJsonText(line));
    const auto response = await(std::move(task));
    return response ? response->toJson() : nlohmann::ordered_json();
  }

  QTemporaryDir folder_;
  AiCommandLogger logger_{[this] { return folder_.path(); }};
  AiCommandSkillRegistry registry_;
  std::unique_ptr<model::DeviceProvider> statusRows_ = std::make_unique<model::DeviceProvider>();
};

TEST_F(DeviceQuerySkillsSimTest, ReportsWhatTheDevicesSaid) {
  auto battery = listedModel("AICMB1", "pw", "IPC", "Garage");
  auto wifi = listedModel("AICMW1", "pw", "IPC", "Porch");
  auto recorder = listedModel("AICMN1", "npw", "NVR", "Shop NVR");
  auto gate = channel("AICMN1", 0, "Gate");
  auto emptySlot = channel("AICMN1", 1, "", true);
  auto yard = channel("AICMN1", 2, "Yard");
  stores::DeviceList::ChannelModels channels;
  for (const auto& slot : {gate, emptySlot, yard}) channels.push_back(slot);
  stores::DeviceManager::getInstance().addDeviceModelMap("AICMN1", channels);
  provider_->models = {battery, wifi, recorder};
  provider_->onLoad = [channels] { stores::DeviceManager::getInstance().addDeviceModelMap("AICMN1", channels); };
  auto& logic = putLogic();
  ASSERT_TRUE(await(logic.loadDevices(true)));

  ASSERT_TRUE(connectAndReadStatus(battery));
  ASSERT_TRUE(connectAndReadStatus(wifi));
  auto session = recorder->data->device();
  ASSERT_EQ(await(session->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  // The heartbeat sets the uplink's signal and channel 0's Wi-Fi signal.
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->nvrSignal.value() && gate->wifiSign.value(); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logic.state().refreshNvrDevices.value(); }, kWaitMs));

  const auto reply = run(R"({"action":"list_devices","requestId":"s1"})");
  ASSERT_EQ(reply["code"], "ok") << reply.dump();
  const auto& devices = reply["data"]["devices"];
  ASSERT_EQ(devices.size(), 3u) << reply.dump();
  EXPECT_EQ(devices[0]["deviceId"], "AICMB1");
  EXPECT_EQ(devices[0]["batteryPercent"], 90);
  EXPECT_EQ(devices[0]["isCharging"], true);
  EXPECT_EQ(devices[1]["deviceId"], "AICMW1");
  EXPECT_EQ(devices[1]["wifiSignal"], "-52");
  EXPECT_FALSE(devices[1].contains("batteryPercent"));
  const auto& nvr = devices[2];
  EXPECT_EQ(nvr["deviceId"], "AICMN1");
  EXPECT_EQ(nvr["nvrSignal"], 70);
  EXPECT_EQ(nvr["channelCount"], 2);
  ASSERT_EQ(nvr["channels"].size(), 2u);
  EXPECT_EQ(nvr["channels"][0]["channel"], 0);
  EXPECT_EQ(nvr["channels"][1]["channel"], 2);
  EXPECT_EQ(nvr["channels"][1]["deviceName"], "03-Yard");
  // The heartbeat put both channels on line; only the Wi-Fi one has a signal.
  EXPECT_EQ(nvr["channels"][0]["connectState"], "connected");
  EXPECT_EQ(nvr["channels"][0]["wifiSignal"], "60");
  EXPECT_EQ(nvr["channels"][1]["connectState"], "connected");
  EXPECT_FALSE(nvr["channels"][1].contains("wifiSignal")) << nvr.dump();

  // Without status, none of the status keys of any device or channel is left.
  const auto bare = run(R"({"action":"list_devices","includeStatus":false})");
  for (const auto& device : bare["data"]["devices"]) {
    for (const char* key : {"connectState", "onlineState", "isConnected", "isOnline", "batteryPercent", "isCharging",
                            "wifiSignal", "nvrSignal"})
      EXPECT_FALSE(device.contains(key)) << key << " " << device.dump();
    for (const auto& item : device.value("channels", nlohmann::ordered_json::array()))
      EXPECT_FALSE(item.contains("connectState")) << item.dump();
  }

  // The empty slot is no channel; channel 0 answers as a channel of the NVR.
  EXPECT_EQ(run(R"({"action":"get_device_status","deviceName":"shop nvr","channel":1})")["code"], "channel_not_found");
  const auto gateStatus = run(R"({"action":"get_device_status","payload":{"deviceName":"01-Gate"}})");
  ASSERT_EQ(gateStatus["code"], "ok") << gateStatus.dump();
  EXPECT_EQ(gateStatus["data"]["deviceId"], "AICMN1");
  EXPECT_EQ(gateStatus["data"]["channel"], 0);
  EXPECT_EQ(gateStatus["data"]["statusScope"], "nvr_channel");
  EXPECT_EQ(gateStatus["data"]["wifiSignal"], "60");
  // The same answer without the sync service (the live page not open).
  core::Locator::global().deleteInstance<widgets::DeviceVideoSyncService>();
  const auto withoutSync = run(R"({"action":"get_device_status","deviceId":"AICMN1","channel":0})");
  EXPECT_EQ(withoutSync["data"]["statusScope"], "nvr_channel") << withoutSync.dump();
  EXPECT_EQ(withoutSync["data"]["deviceName"], "01-Gate");
  EXPECT_EQ(withoutSync["data"]["isPlaying"], false);

  const auto garage = run(R"({"action":"get_device_status","deviceName":"garage"})");
  EXPECT_EQ(garage["data"]["statusScope"], "device");
  EXPECT_EQ(garage["data"]["isCharging"], true);
  core::launch(session->deviceDestroy(), "destroy NVR session");
}

}  // namespace
}  // namespace ai_command
