// A sleeping battery camera: woken through cloudsim's wake-up servers, connected, kept
// awake by the keep-alive and asleep again once it is cancelled.
#include "cloudsim_fixture.h"
#include "connect_fixture.h"
#include "core/fake_clock.h"
#include "device/commands/wakeup_command.h"
#include "device/device_cgi_manager.h"
#include "stores/device_manager.h"

using namespace std::chrono_literals;

namespace device::connect_test {
namespace {

using S = CameraConnectState;
using nlohmann::json;

constexpr const char* kAccessKey = "AKwake0123456789";
constexpr const char* kSigningKey = "SKwake0123456789";

class WakeConnectSimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() {
    auto fixture = testsupport::CloudsimFixture::defaultFixture();
    fixture["wakeup"] = json::parse(R"({
      "accessKey": "AKwake0123456789", "signingKey": "SKwake0123456789",
      "nodes": {"wifi": 1, "mobile": 1},
      "devices": [{"did": "BATT1", "server": "wifi", "node": 0, "status": "sleep"}]})");
    cloudsim_ = new testsupport::CloudsimFixture({fixture, {"127.0.0.1"}});
    ASSERT_TRUE(cloudsim_->started()) << cloudsim_->error();
    const json ports = cloudsim_->wakeupPorts();
    json devices = json::parse(R"({"devices": [
      {"id": "BATT1", "kind": "battery", "password": "pw", "wake_state": "sleep", "wake_delay_ms": 100,
       "idle_sleep_ms": 6500}]})");
    devices["devices"][0]["wake_node"] = "127.0.0.1:" + std::to_string(ports["wifi"]["nodes"][0].get<int>());
    startCamsim(devices);
  }
  static void TearDownTestSuite() {
    stopCamsim();
    delete cloudsim_;
    cloudsim_ = nullptr;
  }

  void SetUp() override {
    ConnectFixture::SetUp();
    const json ports = cloudsim_->wakeupPorts();
    WakeupSettings wake;
    wake.defaultMasterHost = "127.0.0.1";
    wake.wifiPort = ports["wifi"]["master"].get<int>();
    wake.mobilePort = ports["mobile"]["master"].get<int>();
    wake.accessKey = kAccessKey;
    wake.signingKey = kSigningKey;
    DeviceWakeUpServer::setSettings(wake);
    DeviceWakeUpServer::reloadAagin();
  }

  // The battery camera's wake-state entries in camsim's log after `from`.
  std::vector<std::string> sleepsAfter(size_t from) {
    std::vector<std::string> states;
    const auto log = events("BATT1", "wake_state");
    for (size_t i = from; i < log.size(); ++i) states.push_back(log[i].value("why", "") + ":" + log[i].value("state", ""));
    return states;
  }

  static testsupport::CloudsimFixture* cloudsim_;
};

testsupport::CloudsimFixture* WakeConnectSimTest::cloudsim_ = nullptr;

TEST_F(WakeConnectSimTest, ASleepingBatteryCameraIsWokenKeptAwakeAndSleepsWithoutKeepAlive) {
  auto device = session("BATT1", "pw");
  // The first connect may run its rounds before the camera is up; its report of
  // "online" then connects the session.
  connect(*device);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->connectState() == S::connected; }, 15000))
      << static_cast<int>(device->connectState());
  EXPECT_FALSE(events("BATT1", "wake_request", 5000).empty());
  ASSERT_TRUE(device->wakeup().keepAliveRunning());
  const size_t seen = events("BATT1", "wake_state").size();

  // Keep-alives every 5 s keep it awake past its idle time of 6.5 s.
  QTest::qWait(9000);
  EXPECT_GE(commandsWith("BATT1", "cmd=2131&command=1&DevActiveTime=10&").size(), 1u);
  for (const auto& state : sleepsAfter(seen)) EXPECT_EQ(state.find("idle"), std::string::npos) << state;
  EXPECT_EQ(device->connectState(), S::connected);

  device->wakeup().cancelKeepAlive();
  EXPECT_TRUE(QTest::qWaitFor([&] {
    for (const auto& state : sleepsAfter(seen))
      if (state.starts_with("idle")) return true;
    return false;
  }, 12000));
  // The link went down with it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->connectState() != S::connected; }, 5000));
}

// Messages the client sent to a wake-up endpoint ("wifi-master", ...) about a device.
size_t wakeMessages(testsupport::CloudsimFixture& cloud, const std::string& endpoint, const std::string& did) {
  size_t count = 0;
  for (const auto& entry : cloud.requests())
    if (entry.contains("wake") && entry.value("from", "") == "client" && entry["wake"] == endpoint &&
        entry["message"].value("did", "") == did)
      ++count;
  return count;
}

TEST_F(WakeConnectSimTest, AWakeUpGoesToBothServersNowAndThreeSecondsLater) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  auto ghost = session("GHOST1", "pw");  // no server has a node for it
  // The status request at build teaches both masters' answer; later status requests skip it.
  ASSERT_TRUE(QTest::qWaitFor([] { return DeviceWakeUpServer::getInstance().checkNotNode("GHOST1"); }, 10000));
  const size_t wifi = wakeMessages(*cloudsim_, "wifi-master", "GHOST1");
  const size_t mobile = wakeMessages(*cloudsim_, "mobile-master", "GHOST1");
  ghost->wakeup().requestWakeupStatus();
  ghost->wakeup().requestWakeup();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return wakeMessages(*cloudsim_, "wifi-master", "GHOST1") == wifi + 1 &&
           wakeMessages(*cloudsim_, "mobile-master", "GHOST1") == mobile + 1;
  }, 5000));
  clock.advance(2999ms);
  QTest::qWait(300);
  EXPECT_EQ(wakeMessages(*cloudsim_, "wifi-master", "GHOST1"), wifi + 1);
  clock.advance(1ms);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return wakeMessages(*cloudsim_, "wifi-master", "GHOST1") == wifi + 2 &&
           wakeMessages(*cloudsim_, "mobile-master", "GHOST1") == mobile + 2;
  }, 5000));

  // A channel behind an NVR is never woken.
  auto channel = session("GHOST1_2", "pw");
  ASSERT_TRUE(QTest::qWaitFor([] { return DeviceWakeUpServer::getInstance().checkNotNode("GHOST1_2"); }, 10000));
  const size_t asked = wakeMessages(*cloudsim_, "wifi-master", "GHOST1_2");
  channel->wakeup().requestWakeup();
  clock.advance(3000ms);
  QTest::qWait(300);
  EXPECT_EQ(wakeMessages(*cloudsim_, "wifi-master", "GHOST1_2"), asked);
}

TEST_F(WakeConnectSimTest, NoKeepAliveForAnRj407WithoutTheLowPowerFlag) {
  auto device = session("BATT1", "pw");
  auto& store = stores::DeviceManager::getInstance();
  ASSERT_TRUE(store.setICType("BATT1", std::string("RJ407")));
  device->wakeup().keepAlive("BATT1");
  EXPECT_FALSE(device->wakeup().keepAliveRunning());
  ASSERT_TRUE(store.setICType("BATT1", std::string("GK7205")));
  device->wakeup().keepAlive("BATT1");
  device->wakeup().keepAlive("BATT1");
  EXPECT_TRUE(device->wakeup().keepAliveRunning());
}

}  // namespace
}  // namespace device::connect_test
