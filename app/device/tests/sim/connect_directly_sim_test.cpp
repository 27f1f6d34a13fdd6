// CameraDevice::connectDirectly against camsim: 4G cameras on the factory password,
// forced verdicts, and the capability values a successful probe keeps.
#include "connect_fixture.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_connect.h"

namespace device::connect_test {
namespace {

using S = CameraConnectState;

nlohmann::json directFixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "DIRE1", "password": "730592", "factory_password": true,
     "status": {"support_pininpic": "1", "support_mutil_sensor_stream": "2", "splitScreen": "1",
                "support_fire_smoke": "1", "support_mode_AiDetect": "2", "lamp_remind": "1",
                "support_bird_recognition": "0", "support_mqtt_add_bind": "1", "support_4G_module": "1",
                "support_area": "3"}},
    {"id": "DIRE2", "password": "730592", "factory_password": true,
     "status": {"support_mutil_sensor_stream": "4", "splitScreen": "1", "support_4G_module": "0", "support_area": "x"}},
    {"id": "DIRE3", "password": "730592", "factory_password": true,
     "status": {"support_mutil_sensor_stream": "1", "splitScreen": "2"}},
    {"id": "DIRE4", "password": "730592", "factory_password": true, "status": {"support_mutil_sensor_stream": "2"}},
    {"id": "DIRE5", "password": "730592", "login_result": "-4", "status": {"support_area": "5"}},
    {"id": "DIRE6", "password": "a-user-password"},
    {"id": "DIRE7", "password": "730592", "login_result": "-20002"},
    {"id": "DIRE8", "password": "730592", "login_result": "5"},
    {"id": "DIRE9", "password": "730592", "current_users": 5, "max_users": 4},
    {"id": "DIREA", "password": "730592"},
    {"id": "DIREB", "password": "730592"},
    {"id": "DIREC", "password": "730592"}
  ]})");
}

class ConnectDirectlySimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(directFixture()); }
  static void TearDownTestSuite() { stopCamsim(); }
  void SetUp() override {
    ConnectFixture::SetUp();
    ClientIdentitySettings::current().initStrings["DIRE"] = camsim_->initString();
  }

  // A fresh session for the probe, as the caller builds one.
  std::shared_ptr<CameraDevice> probe(const std::string& id) { return session(id, StatusCommand::factoryPassword()); }
  S connectDirectly(CameraDevice& device) {
    return await(device.connectDirectly()).value_or(CameraConnectState::none);
  }
};

TEST_F(ConnectDirectlySimTest, AFactoryPasswordCameraConnectsAndKeepsItsCapabilities) {
  auto device = probe("DIRE1");
  device->support_sim_card = false;
  EXPECT_EQ(connectDirectly(*device), S::connected);
  EXPECT_EQ(device->cache_supportPinInPic, "1");
  EXPECT_EQ(device->cache_supportMutilSensorStream, "3");  // split screen 1 with stream 2
  EXPECT_EQ(device->cache_supportFireSmoke, "1");
  EXPECT_EQ(device->cache_support_mode_AiDetect, "2");
  EXPECT_EQ(device->cache_support_lamp_remind, "1");
  EXPECT_EQ(device->cache_support_bird_recognition, "0");
  EXPECT_EQ(device->cache_support_mqtt_add_bind, "1");
  EXPECT_TRUE(device->support_sim_card);
  EXPECT_EQ(device->support_area, 3);
  EXPECT_FALSE(device->addSimIll);
  // Mode 123 over the vendor stack, one login with the factory password and nothing else.
  const auto opened = events("DIRE1", "session_open", 5000);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["connect_mode"], 123);
  EXPECT_EQ(opened[0]["p2p_type"], 0);
  EXPECT_EQ(commandsWith("DIRE1", "login").size(), 1u);
  EXPECT_EQ(camsim_->commands("DIRE1").size(), 1u);
}

TEST_F(ConnectDirectlySimTest, SplitScreenDecidesTheSensorStreamValue) {
  struct Case {
    const char* id;
    const char* stream;
  } cases[] = {{"DIRE2", "4"}, {"DIRE3", "4"}, {"DIRE4", "2"}};
  for (const auto& c : cases) {
    auto device = probe(c.id);
    EXPECT_EQ(connectDirectly(*device), S::connected) << c.id;
    EXPECT_EQ(device->cache_supportMutilSensorStream, c.stream) << c.id;
  }
  // Absent values: texts read empty, the others stay absent; "0" is no SIM card and
  // an unreadable area is 0.
  auto absent = probe("DIREA");
  absent->support_area = 9;
  EXPECT_EQ(connectDirectly(*absent), S::connected);
  EXPECT_EQ(absent->cache_supportPinInPic, "");
  EXPECT_EQ(absent->cache_supportMutilSensorStream, "");
  EXPECT_FALSE(absent->cache_supportFireSmoke);
  EXPECT_FALSE(absent->support_sim_card);
  EXPECT_EQ(absent->support_area, 0);
}

TEST_F(ConnectDirectlySimTest, VerdictsOfTheLogin) {
  // "-4": a SIM card the service refuses; the probe goes on as a login.
  auto ill = probe("DIRE5");
  EXPECT_EQ(connectDirectly(*ill), S::connected);
  EXPECT_TRUE(ill->addSimIll);
  EXPECT_EQ(ill->support_area, 0);  // taken on "0" only

  // A refused factory password and a verdict below -4 drop the link.
  for (const char* id : {"DIRE6", "DIRE7"}) {
    auto refused = probe(id);
    EXPECT_EQ(connectDirectly(*refused), S::password) << id;
    EXPECT_FALSE(events(id, "session_close", 20000).empty()) << id;
  }

  // A positive verdict: timeout, and the link stays up.
  auto odd = probe("DIRE8");
  EXPECT_EQ(connectDirectly(*odd), S::timeout);
  EXPECT_EQ(odd->p2pConnect().p2pConnectState(), ClientConnectState::CONNECT_STATUS_ONLINE);
  QTest::qWait(100);
  EXPECT_TRUE(events("DIRE8", "session_close").empty());

  auto full = probe("DIRE9");
  EXPECT_EQ(connectDirectly(*full), S::maxUser);

  // A second probe of a session that is connected answers at once; addSimIll is cleared.
  EXPECT_EQ(connectDirectly(*ill), S::connected);
  EXPECT_FALSE(ill->addSimIll);
}

TEST_F(ConnectDirectlySimTest, ADestroyedOrPausedSessionIsNotWoken) {
  auto destroyed = probe("DIREB");
  ASSERT_TRUE(await(destroyed->deviceDestroy()));
  EXPECT_EQ(connectDirectly(*destroyed), S::disconnect);
  auto paused = probe("DIREC");
  paused->didChangeAppLifecycleState(AppLifecycleState::paused);
  ASSERT_TRUE(paused->isBack);
  paused->addSimIll = true;
  EXPECT_EQ(connectDirectly(*paused), S::disconnect);
  EXPECT_FALSE(paused->addSimIll);
  EXPECT_NE(paused->connectState(), S::connecting);
  QTest::qWait(100);
  EXPECT_TRUE(events("DIREB", "session_request").empty());
  EXPECT_TRUE(events("DIREC", "session_request").empty());
}

TEST_F(ConnectDirectlySimTest, AVirtualIdWithoutClientIdTimesOut) {
  // The client-id services fail at once in this fixture and no id was stored.
  auto device = probe("DIRV1234567ABC");
  ASSERT_TRUE(device->isVirtualId);
  EXPECT_EQ(connectDirectly(*device), S::timeout);
  EXPECT_TRUE(events("DIRV1234567ABC", "session_request").empty());
}

}  // namespace
}  // namespace device::connect_test
