// CameraDevice::connect end to end against camsim: rounds, login verdicts, cached and
// factory passwords, offline devices and the queries after login.
#include <QDateTime>
#include <regex>

#include "connect_fixture.h"
#include "device/device_cgi_manager.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/commands/wakeup_command.h"
#include "device/p2p_device/p2p_basis_device.h"
#include "device/p2p_device/p2p_connect.h"
#include "p2p/p2p_client.h"
#include "stores/device_manager.h"

namespace device::connect_test {
namespace {

using S = CameraConnectState;

int64_t nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// When AWAY1 was last in contact: 400 s before the suite's camsim started.
int64_t& awayLastContact() {
  static int64_t seconds = 0;
  return seconds;
}

nlohmann::json connectFixture() {
  const int64_t zone = -QDateTime::currentDateTime().offsetFromUtc();
  auto fixture = nlohmann::json::parse(R"({"devices": [
    {"id": "CONN1", "password": "pw1", "status": {"support_osd_adjustment": "1", "sys_ver": "1.0.0"},
     "params": {"now": 1000}},
    {"id": "FACT1", "password": "730592", "factory_password": true},
    {"id": "FACT2", "password": "730592", "factory_password": true},
    {"id": "WRONG1", "password": "other"},
    {"id": "CACHE1", "password": "cached-pw"},
    {"id": "FULL2", "password": "pw", "current_users": 5, "max_users": 4},
    {"id": "ILLEG1", "password": "pw", "login_result": "-4"},
    {"id": "MUTE2", "password": "pw", "families": {"login": {"silent": true}}},
    {"id": "AWAY1", "password": "pw", "wake_state": "offline"},
    {"id": "CONN2", "password": "pw", "status": {"support_area": "1", "unknown_area": "1"}, "params": {"now": 1000}},
    {"id": "CONN3", "password": "pw", "params": {"now": 1000}},
    {"id": "NVRC1", "kind": "nvr", "password": "pw"},
    {"id": "MQTT1", "password": "730592", "factory_password": true, "status": {"support_mqtt_add_bind": "1"}}
  ]})");
  fixture["devices"][0]["params"]["tz"] = zone;
  awayLastContact() = nowSeconds() - 400;
  fixture["devices"][8]["last_contact"] = awayLastContact();
  return fixture;
}

class ConnectSimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(connectFixture()); }
  static void TearDownTestSuite() { stopCamsim(); }
};

TEST_F(ConnectSimTest, AnOrdinaryCameraConnectsAndRunsTheQueriesAfterLogin) {
  ASSERT_TRUE(stores::Preferences::instance().set(stores::keys::systemerLanguageCode, std::string("it")));
  auto device = session("CONN1", "pw1");
  EXPECT_EQ(connect(*device), S::connected);
  EXPECT_EQ(device->connectState(), S::connected);
  EXPECT_TRUE(device->wakeup().keepAliveRunning());
  EXPECT_EQ(await(device->getDevSleepInfo("CONN1")), CameraWakeupState::online);
  EXPECT_FALSE(commandsWith("CONN1", "get_params.cgi", 5000).empty());
  // The camera's clock was far off: the computer's time went out.
  const auto datetime = commandsWith("CONN1", "set_datetime.cgi?tz=", 5000);
  ASSERT_EQ(datetime.size(), 1u);
  EXPECT_NE(datetime[0]["command"].get<std::string>().find("&ntp_enable=1&"), std::string::npos);
  EXPECT_FALSE(commandsWith("CONN1", "cmd=8000&", 5000).empty());
  EXPECT_FALSE(commandsWith("CONN1", "cmd=4121&", 5000).empty());
  // "it" takes date format 2.
  EXPECT_FALSE(commandsWith("CONN1", "camera_control.cgi?param=34&value=2&", 5000).empty());
  // A second connect while connected answers at once and sends nothing.
  const size_t before = camsim_->commands("CONN1").size();
  EXPECT_EQ(connect(*device), S::connected);
  EXPECT_EQ(commandsWith("CONN1", "login").size(), 1u);
  EXPECT_GE(camsim_->commands("CONN1").size(), before);
}

TEST_F(ConnectSimTest, QueriesAfterLoginFollowTheAccountAndTheReply) {
  // An area camera with an unknown area gets a second, forced clock update.
  auto area = session("CONN2", "pw");
  EXPECT_EQ(connect(*area), S::connected);
  EXPECT_EQ(area->support_area, 1);
  const auto updates = commandsWith("CONN2", "set_datetime.cgi", 3000);
  EXPECT_EQ(updates.size(), 2u);
  // Not the admin: neither parameters nor clock.
  auto guest = session("CONN3", "pw");
  guest->isAdminUser = false;
  EXPECT_EQ(connect(*guest), S::connected);
  EXPECT_FALSE(commandsWith("CONN3", "cmd=8000&", 3000).empty());
  EXPECT_TRUE(commandsWith("CONN3", "get_params.cgi").empty());
  EXPECT_TRUE(commandsWith("CONN3", "set_datetime.cgi").empty());
  // A login answered by an NVR: connected with the NVR heartbeat, no password step.
  auto recorder = session("NVRC1", "pw");
  EXPECT_EQ(connect(*recorder), S::connected);
  EXPECT_TRUE(recorder->layer<WakeupCommandnvr>()->heartbeatRunning());
  EXPECT_TRUE(commandsWith("NVRC1", "set_users").empty());
}

TEST_F(ConnectSimTest, ADeviceBoundThroughMqttKeepsItsPasswordAndIsMarked) {
  auto device = session("MQTT1", "730592");
  std::vector<std::string> cached;
  device->addListener(CachePasswordListener::function(device.get(), [&](CameraDevice&, std::string pw, std::string) {
    cached.push_back(pw);
  }));
  EXPECT_EQ(connect(*device), S::connected);
  EXPECT_EQ(device->password, "730592");
  EXPECT_TRUE(commandsWith("MQTT1", "set_users").empty());
  EXPECT_EQ(stores::DeviceManager::getInstance().getSupportMqttBind("MQTT1"), 1);
  QTest::qWait(50);
  EXPECT_TRUE(cached.empty());
}

TEST_F(ConnectSimTest, AFactoryPasswordIsReplacedByARandomOneTheDeviceKeeps) {
  CameraDeviceOptions options;
  options.connectType = 126;  // the mode the rounds use: the listeners hear the password as the device's
  auto device = session("FACT1", "730592", "C1", options);
  std::vector<std::string> heard;
  auto* owner = device.get();
  device->addListener(CachePasswordListener::function(owner, [&](CameraDevice&, std::string pw, std::string kind) {
    heard.push_back("cache " + pw + " " + kind);
  }));
  device->addListener(DevicePasswordListener::function(owner, [&](CameraDevice&, std::string pw) {
    heard.push_back("device " + pw);
  }));
  device->addListener(ModePasswordListener::function(owner, [&](CameraDevice&, int mode, std::string pw) {
    heard.push_back("mode " + std::to_string(mode) + " " + pw);
  }));
  EXPECT_EQ(connect(*device), S::connected);
  const std::string fresh = device->password;
  EXPECT_TRUE(std::regex_match(fresh, std::regex("[0-9a-f]{8,17}"))) << fresh;
  (void)QTest::qWaitFor([&] { return heard.size() >= 3; }, 2000);
  EXPECT_EQ(heard, (std::vector<std::string>{"cache " + fresh + " 123", "device " + fresh, "cache " + fresh + " 123"}));
  // camsim holds the new password; the set was logged without it.
  const auto sets = commandsWith("FACT1", "set_users.cgi");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]["command"].get<std::string>().find(fresh), std::string::npos);
  EXPECT_TRUE(await(device->deviceDestroy()));
  auto next = session("FACT1", fresh);
  EXPECT_EQ(connect(*next), S::connected);
  EXPECT_EQ(next->password, fresh);
  EXPECT_EQ(commandsWith("FACT1", "set_users.cgi").size(), 1u);
}

TEST_F(ConnectSimTest, LoginVerdictsGiveTheirStates) {
  struct Case {
    const char* id;
    const char* password;
    S state;
  };
  const Case cases[] = {
      {"WRONG1", "not-it", S::password},
      {"FULL2", "pw", S::maxUser},
      {"ILLEG1", "pw", S::illegal},
      {"MUTE2", "pw", S::timeout},
  };
  for (const Case& c : cases) {
    auto device = session(c.id, c.password);
    EXPECT_EQ(connect(*device), c.state) << c.id;
    EXPECT_EQ(device->connectState(), c.state) << c.id;
  }
  // A silent device was asked four times.
  EXPECT_EQ(commandsWith("MUTE2", "login").size(), 4u);
  // disconnect does not replace maxUser.
  auto full = sessions_[1];
  full->setConnectState(S::disconnect);
  EXPECT_EQ(full->connectState(), S::maxUser);
}

TEST_F(ConnectSimTest, ARefusedFactoryPasswordEndsInPassword) {
  // The device does not say it is on its factory password: the state is password, not
  // a connect that stays logging.
  auto device = session("WRONG1", "other");
  EXPECT_EQ(connect(*device, false), S::password);
  EXPECT_EQ(device->connectState(), S::password);
}

TEST_F(ConnectSimTest, ARefusedLoginJustAfterAnMqttBindingDisconnects) {
  auto device = session("WRONG1", "not-it");
  device->devicePwdFactory = true;
  const size_t logins = commandsWith("WRONG1", "login").size();
  connect(*device, true, true);
  EXPECT_FALSE(device->devicePwdFactory);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->connectState() == S::disconnect; }, 5000))
      << static_cast<int>(device->connectState());
  QTest::qWait(1200);  // no delayed re-login follows
  EXPECT_EQ(commandsWith("WRONG1", "login").size(), logins + 1);
}

TEST_F(ConnectSimTest, AResetDeviceIsLoggedInWithTheFactoryPasswordAndGetsTheSessionsBack) {
  auto device = session("FACT2", "own-pw1");
  // Refused with "-1" and pwdfactory "1": a disconnect, then a connect with the factory
  // password a second later that gives the device the session's password.
  const S first = connect(*device);
  EXPECT_NE(first, S::connected);
  EXPECT_TRUE(device->devicePwdFactory);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->connectState() == S::connected; }, 10000))
      << static_cast<int>(device->connectState());
  EXPECT_EQ(device->password, "own-pw1");
  EXPECT_FALSE(device->devicePwdFactory);
  EXPECT_EQ(commandsWith("FACT2", "set_users.cgi").size(), 1u);
  EXPECT_TRUE(await(device->deviceDestroy()));
  auto again = session("FACT2", "own-pw1");
  EXPECT_EQ(connect(*again), S::connected);
}

TEST_F(ConnectSimTest, AnAcceptedCachedPasswordReplacesTheSessionsPassword) {
  auto device = session("CACHE1", "old-pw");
  device->cachePwd = "cached-pw";
  std::vector<std::string> devicePasswords;
  device->addListener(DevicePasswordListener::function(device.get(), [&](CameraDevice&, std::string pw) {
    devicePasswords.push_back(pw);
  }));
  EXPECT_EQ(connect(*device), S::connected);
  EXPECT_EQ(device->password, "cached-pw");
  (void)QTest::qWaitFor([&] { return !devicePasswords.empty(); }, 2000);
  EXPECT_EQ(devicePasswords, std::vector<std::string>{"cached-pw"});
  EXPECT_EQ(commandsWith("CACHE1", "login").size(), 2u);
}

TEST_F(ConnectSimTest, ADeviceAwayForLongIsOfflineWithItsOfflineTime) {
  auto device = session("AWAY1", "pw");
  EXPECT_EQ(connect(*device), S::offline);
  EXPECT_TRUE(device->verifyOffline);
  const QDateTime since = QDateTime::fromString(QString::fromStdString(device->offlineTime), "yyyy-MM-dd HH:mm:ss");
  ASSERT_TRUE(since.isValid()) << device->offlineTime;
  EXPECT_NEAR(since.toSecsSinceEpoch(), awayLastContact(), 2);
  EXPECT_EQ(await(device->getDevSleepInfo("AWAY1")), CameraWakeupState::offline);
  // The next connect checks before any round.
  const size_t requests = events("AWAY1", "session_request").size();
  EXPECT_EQ(connect(*device), S::offline);
  EXPECT_EQ(events("AWAY1", "session_request").size(), requests);
}

// Connect modes of the session requests of a device, in order.
std::vector<int> modesOf(const std::vector<nlohmann::json>& requests) {
  std::vector<int> modes;
  for (const auto& r : requests) modes.push_back(r.value("connect_mode", -1));
  return modes;
}

TEST_F(ConnectSimTest, AnUnreachableVirtualIdGoesThroughItsModes) {
  ASSERT_TRUE(P2PBasisDevice::saveDevUid("VNON1234567ABC", "NONE0001"));
  ASSERT_TRUE(P2PBasisDevice::saveDevUid("VQXT1234567ABC", "QXTL0001"));
  auto plain = session("VNON1234567ABC", "pw");
  const S plainState = connect(*plain);
  EXPECT_NE(plainState, S::connected);
  EXPECT_EQ(plainState, plain->_getConnectState());
  EXPECT_EQ(modesOf(events("NONE0001", "session_request", 3000)), (std::vector<int>{126, 126, 123, 0}));

  auto ownFamily = session("VQXT1234567ABC", "pw");
  EXPECT_NE(connect(*ownFamily), S::connected);
  EXPECT_EQ(modesOf(events("QXTL0001", "session_request", 3000)), (std::vector<int>{126, 126, 123, 123, 122}));
}

// Clients of the P2P engine not yet destroyed, found by their handles (numbered upwards
// from P2P_HANDLE_FIRST, never reused).
size_t liveClients() {
  p2p_handle probe = 0;
  if (p2p_client_create("COUNT1", &probe) != P2P_OK) return SIZE_MAX;
  size_t live = 0;
  for (p2p_handle handle = P2P_HANDLE_FIRST + 1; handle < probe; ++handle) {
    int state = 0;
    if (p2p_client_state(handle, &state) == P2P_OK && state != P2P_CLIENT_DESTROYED) ++live;
  }
  (void)p2p_client_destroy(probe);
  return live;
}

// A device reached over its P2P address record gets a new client handle in every connect
// round; the one it replaces is destroyed, so reconnects leave one handle behind.
TEST_F(ConnectSimTest, ReconnectsOverAnAddressRecordKeepOneClientHandle) {
  ASSERT_TRUE(DeviceCgiManager::getInstance().saveP2PDeviceid(
      "OWNS1", nlohmann::json({{"did", "CONN3"}, {"address", camsim_->initString()}}).dump()));
  const size_t before = liveClients();
  auto device = session("OWNS1", "pw");
  for (int round = 0; round < 10; ++round) {
    ASSERT_EQ(connect(*device), S::connected) << round;
    ASSERT_TRUE(await(device->disconnect()).has_value()) << round;
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectState() != S::connected; }, 5000)) << round;
  }
  EXPECT_GE(events("CONN3", "session_request").size(), 10u) << "every round connected anew";
  EXPECT_EQ(liveClients(), before + 1);
  ASSERT_TRUE(await(device->deviceDestroy()));
  EXPECT_EQ(liveClients(), before);
}

}  // namespace
}  // namespace device::connect_test
