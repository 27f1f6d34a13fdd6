// The wake-up client against cloudsim's wake-up masters and nodes, and battery
// cameras of camsim that keep a link to their node and sleep when idle.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "camsim_fixture.h"
#include "camsim_suite.h"
#include "cloudsim_fixture.h"
#include "core/kv_store.h"
#include "device/app_p2p_api/app_p2p_api.h"
#include "device/wakeup/device_wakeup_server.h"
#include "engine/engine.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"
#include "stores/preferences.h"

namespace device {
namespace {

using nlohmann::json;
using State = DeviceWakeupState;

// Both keys must equal the ones written out in wakeupFixture(), or cloudsim drops the client's
// messages.
const char* kAccessKey = "AKwake0123456789";
const char* kSigningKey = "SKwake0123456789";

// A device has one entry for each server that knows it. DUO1 has two and so gets reports from
// both; the master of a server without an entry answers that there is no node, which the WIFIONLY
// and AUTO tests rely on. The mobile server has a single node, so its entries name none.
json wakeupFixture() {
  return json::parse(R"({
    "accessKey": "AKwake0123456789", "signingKey": "SKwake0123456789",
    "nodes": {"wifi": 2, "mobile": 1},
    "devices": [
      {"did": "BAT1", "server": "wifi", "node": 0, "status": "sleep"},
      {"did": "KNOWN1", "server": "wifi", "node": 1, "status": "sleep"},
      {"did": "WIFIONLY", "server": "wifi", "node": 0, "status": "sleep"},
      {"did": "DUO1", "server": "wifi", "node": 1, "status": "offline"},
      {"did": "DUO1", "server": "mobile", "status": "offline"},
      {"did": "MOB1", "server": "mobile", "status": "LBS", "offlineTime": 1700000123},
      {"did": "MOB2", "server": "mobile", "status": "sleep"},
      {"did": "AUTO1", "server": "wifi", "node": 0, "status": "sleep"},
      {"did": "AUTO2", "server": "wifi", "node": 1, "status": "sleep"}
    ]})");
}

// Both simulators live for the whole suite, while the client instance, the preferences and their
// store are set up for each test. Cloudsim's log can therefore hold messages of earlier tests, so
// a test either uses a device id of its own or counts from a number taken beforehand.
class WakeupSimTest : public testsupport::CamsimSuite {
 protected:
  // Cloudsim has to start first: the port of its Wi-Fi node 0, which BAT1 needs as "wake_node", is
  // known only once it runs.
  static void SetUpTestSuite() {
    auto fixture = testsupport::CloudsimFixture::defaultFixture();
    fixture["wakeup"] = wakeupFixture();
    cloudsim_ = new testsupport::CloudsimFixture({fixture, {"127.0.0.1"}});
    ASSERT_TRUE(cloudsim_->started()) << cloudsim_->error();
    const json ports = cloudsim_->wakeupPorts();
    ASSERT_TRUE(ports.is_object());
    // IDLE1 falls asleep after 1.5 s without use. OFFB1 is given a time of last contact and OFFB2
    // is not, and the last test tells the two apart by that.
    const json devices = json::parse(R"({"devices": [
      {"id": "IDLE1", "kind": "battery", "password": "pw", "idle_sleep_ms": 1500},
      {"id": "CTRL1", "kind": "battery", "password": "pw"},
      {"id": "OFFB1", "kind": "battery", "password": "pw", "wake_state": "offline", "last_contact": 1600000000},
      {"id": "OFFB2", "kind": "battery", "password": "pw", "wake_state": "offline"}
    ]})");
    json withLink = devices;
    withLink["devices"].push_back({{"id", "BAT1"},
                                   {"kind", "battery"},
                                   {"password", "pw"},
                                   {"wake_state", "sleep"},
                                   {"wake_delay_ms", 100},
                                   {"idle_sleep_ms", 4000},
                                   {"wake_node", "127.0.0.1:" + std::to_string(ports["wifi"]["nodes"][0].get<int>())}});
    startCamsim(withLink);
  }
  // The cameras stop before cloudsim, because BAT1 holds a link to one of its nodes.
  static void TearDownTestSuite() {
    stopCamsim();
    delete cloudsim_;
    cloudsim_ = nullptr;
  }

  void SetUp() override {
    // A failed ASSERT in SetUpTestSuite() only returns from that function, so this check keeps a
    // test from using a simulator that did not start.
    ASSERT_TRUE(cloudsim_ && cloudsim_->started() && camsim_);
    store_ = core::KvStore::open(dir_.filePath("prefs.db").toStdString());
    ASSERT_TRUE(store_);
    stores::Preferences::instance().attach(store_.get());
    // The settings must be in place before server() rebuilds the instance, which is when they take
    // effect for the test.
    DeviceWakeUpServer::setSettings(settings());
    server().close();
  }
  void TearDown() override {
    // The event loop gets 10 ms to run what dropping the instance left queued, while the
    // preferences still have their store; only then are they detached, before store_ is destroyed
    // with the fixture.
    DeviceWakeUpServer::dropInstance();
    QTest::qWait(10);
    stores::Preferences::instance().attach(nullptr);
  }

  // The ports are read from the running cloudsim. Only the signing key can be changed, for the
  // test that signs with a wrong one.
  static WakeupSettings settings(const std::string& signingKey = kSigningKey) {
    const json ports = cloudsim_->wakeupPorts();
    WakeupSettings s;
    s.defaultMasterHost = "127.0.0.1";
    s.wifiPort = ports["wifi"]["master"].get<int>();
    s.mobilePort = ports["mobile"]["master"].get<int>();
    s.accessKey = kAccessKey;
    s.signingKey = signingKey;
    return s;
  }

  // Each call rebuilds the instance, which then no longer knows, for example, that a master had no
  // node for a device. Tests that build on what was learned must stay with current().
  static DeviceWakeUpServer& server() { return DeviceWakeUpServer::reloadAagin(); }
  static DeviceWakeUpServer& current() { return DeviceWakeUpServer::getInstance(); }

  // The wake-up messages cloudsim logged: at `endpoint` ("wifi-master", "wifi-node0",
  // prefix "wifi" for any of the server's), of `event` for `did` (any when empty).
  static std::vector<json> wakeLog(const std::string& endpoint, const std::string& event, const std::string& did = {}) {
    std::vector<json> out;
    for (auto& entry : cloudsim_->requests()) {
      // Skips entries that are not wake-up messages and those sent by the cameras, which cloudsim
      // logs as from "device".
      if (!entry.contains("wake") || entry.value("from", "") != "client") continue;
      // rfind() with position 0 can match only at the start, so this is a prefix test: "wifi"
      // accepts "wifi-master" as well as "wifi-node0".
      if (entry["wake"].get<std::string>().rfind(endpoint, 0) != 0) continue;
      const json& message = entry["message"];
      if (message.value("event", "") != event || (!did.empty() && message.value("did", "") != did)) continue;
      out.push_back(entry);
    }
    return out;
  }
  static bool waitForLog(const std::string& endpoint, const std::string& event, const std::string& did, size_t count) {
    // qWaitFor() keeps the event loop running while it polls, which the client needs to send and
    // receive in this same thread. It is content with more than `count` entries, so a test that
    // allows no further message waits a little longer and compares the exact number.
    return QTest::qWaitFor([&] { return wakeLog(endpoint, event, did).size() >= count; }, 10000);
  }

  // Records every state the listener of `did` receives.
  std::shared_ptr<std::vector<State>> record(const std::string& did) {
    // The listener and the test share the vector, so it stays valid whichever of them ends first.
    // It may already hold a state on return, since a listener is called at once when the device's
    // state is known. After a rebuild with server(), a test must record anew on the new instance.
    auto states = std::make_shared<std::vector<State>>();
    current().addListener(did, DeviceWakeUpServer::WakeListener::function(&current(),
                                   [states](const std::string&, State state) { states->push_back(state); }));
    return states;
  }

  static bool controlCloud(const json& command) { return cloudsim_->control(command); }

  template <typename T>
  std::optional<T> await(QCoro::Task<T>&& task) {
    // Callers test the layers of the result in order: the optional, which covers the wait of up to
    // 15 s, then ok(), then the value.
    return testsupport::awaitTask(std::move(task), std::chrono::seconds(15));
  }

  // A handle connected to the device, and the connect events it gets; handle 0 when
  // the connect did not reach the device.
  template <typename Bridge>
  std::pair<ClientHandle, std::shared_ptr<std::vector<ClientConnectState>>> connectWithEvents(Bridge& bridge,
                                                                                             const std::string& id) {
    auto events = std::make_shared<std::vector<ClientConnectState>>();
    const auto handle = await(bridge.api().clientCreate(id, std::nullopt));
    if (!handle || !handle->ok() || !*handle->value) return {0, events};
    // The listener is set before the connect, so events that arrive while connecting are recorded
    // too.
    bridge.api().setConnectListener(**handle->value,
                                    [events](ClientConnectState state) { events->push_back(state); });
    const auto connected = await(bridge.api().clientConnect(**handle->value, camsim_->initString(), 0, 0));
    if (!connected || !connected->ok() || *connected->value != ClientConnectState::CONNECT_STATUS_ONLINE)
      return {0, events};
    return {**handle->value, events};
  }

  static testsupport::CloudsimFixture* cloudsim_;
  // Declared before store_ and so destroyed after it: the database is closed before its directory
  // is removed.
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> store_;
};

testsupport::CloudsimFixture* WakeupSimTest::cloudsim_ = nullptr;

// The P2P bridge plugin on an engine of the test, as the app reaches it.
class BridgeScope {
 public:
  BridgeScope() {
    // The plugin is registered and the messenger set before the API instance is created, so its
    // first calls already find both; the short wait lets the event loop deliver what the start
    // queued.
    P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    platform::setPlatformMessenger(engine_.app_messenger());
    AppP2PApi::getInstance();
    QTest::qWait(20);
  }
  // Undoes the constructor in reverse. The API instance goes while the messenger is still set, and
  // engine_, being a member, is destroyed only after this body has run.
  ~BridgeScope() {
    AppP2PApi::dropInstance();
    platform::setPlatformMessenger(nullptr);
  }
  AppP2PApi& api() { return AppP2PApi::getInstance(); }

 private:
  engine::Engine engine_;
};

TEST_F(WakeupSimTest, WakingASleepingBatteryCameraMakesItOnline) {
  // Waits until the camera itself has sent cloudsim a message. The node also answers for devices
  // that have no camera, as KNOWN1 shows, and this test is about waking the real one.
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        for (const auto& entry : cloudsim_->requests())
          if (entry.value("from", "") == "device" && entry["message"].value("did", "") == "BAT1") return true;
        return false;
      },
      10000));
  BridgeScope bridge;
  const auto handle = await(bridge.api().clientCreate("BAT1", std::nullopt));
  ASSERT_TRUE(handle && handle->ok() && *handle->value);
  const auto asleep = await(bridge.api().clientGetDevInfo(*handle->value, "BAT1", camsim_->initString()));
  ASSERT_TRUE(asleep && asleep->ok());
  EXPECT_EQ(*asleep->value, ClientWakeupState::WAKEUP_STATUS_SLEEP);

  auto states = record("BAT1");
  current().wakeup("BAT1");
  // Looks at the last state rather than the first, because the node may report the camera asleep
  // before it reports it online.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !states->empty() && states->back() == State::online; }, 10000));
  EXPECT_EQ(current().mergedState("BAT1"), State::online);

  // Asks over the P2P bridge, independently of the wake-up servers, so both paths must agree that
  // the camera is awake. BAT1 falls asleep again after 4 s without use, so the connect follows
  // directly.
  const auto awake = await(bridge.api().clientGetDevInfo(*handle->value, "BAT1", camsim_->initString()));
  ASSERT_TRUE(awake && awake->ok());
  EXPECT_EQ(*awake->value, ClientWakeupState::WAKEUP_STATUS_ONLINE);
  const auto connected = await(bridge.api().clientConnect(*handle->value, camsim_->initString(), 0, 0));
  ASSERT_TRUE(connected && connected->ok());
  EXPECT_EQ(*connected->value, ClientConnectState::CONNECT_STATUS_ONLINE);
  await(bridge.api().clientDestroy(*handle->value));

  // The signed messages on the Wi-Fi server, each accepted.
  for (const auto& [endpoint, event] : std::vector<std::pair<std::string, std::string>>{
           {"wifi-master", "getDeviceInfo"}, {"wifi-node0", "register"}, {"wifi-node0", "toDevice"}}) {
    // No device id is given here, because a "register" message carries none and would be filtered
    // out.
    const auto logged = wakeLog(endpoint, event);
    ASSERT_FALSE(logged.empty()) << endpoint << " " << event;
    const json& message = logged.back()["message"];
    EXPECT_TRUE(logged.back()["accepted"].get<bool>());
    EXPECT_EQ(message["AccessKey"], kAccessKey);
    EXPECT_TRUE(message["timestamp"].is_number_integer());
    EXPECT_TRUE(message["signature"].is_string());
  }
  EXPECT_EQ(wakeLog("wifi-node0", "toDevice", "BAT1").back()["message"]["cmd"], "wakeup");
}

TEST_F(WakeupSimTest, AWakeUpForADeviceWithAKnownNodeGoesToItAtOnceAndAgainOnTheMastersAnswer) {
  auto states = record("KNOWN1");
  current().getStatus("KNOWN1");  // learns the node
  ASSERT_TRUE(QTest::qWaitFor([&] { return !states->empty(); }, 10000));
  ASSERT_TRUE(waitForLog("wifi-node1", "getStatus", "KNOWN1", 1));
  // Taken after the node has logged the status request, so the node is known by now. From here one
  // wake-up must add two "toDevice" messages, one sent at once to the known node and one after the
  // master's answer, but only one question to the master.
  const size_t before = wakeLog("wifi-node1", "toDevice", "KNOWN1").size();
  const size_t askedBefore = wakeLog("wifi-master", "getDeviceInfo", "KNOWN1").size();
  current().wakeup("KNOWN1");
  ASSERT_TRUE(waitForLog("wifi-node1", "toDevice", "KNOWN1", before + 2));
  EXPECT_EQ(wakeLog("wifi-master", "getDeviceInfo", "KNOWN1").size(), askedBefore + 1);
  // Leaves time for a third message, which must not come; the wait above would be satisfied by
  // more than two.
  QTest::qWait(300);
  EXPECT_EQ(wakeLog("wifi-node1", "toDevice", "KNOWN1").size(), before + 2);
  EXPECT_EQ(states->back(), State::online);  // the node woke it (no camera behind it)
}

TEST_F(WakeupSimTest, AfterTheMobileMasterSaidNoNodeStatusRequestsSkipItUntilTheInstanceIsRebuilt) {
  current().getStatus("WIFIONLY");
  // The port tells the two servers apart: the mobile master said it has no node, while the Wi-Fi
  // master named one. checkNotNode() therefore stays false, as it needs both to have none.
  ASSERT_TRUE(QTest::qWaitFor([&] { return current().hasNotNode(settings().mobilePort, "WIFIONLY"); }, 10000));
  EXPECT_FALSE(current().hasNotNode(settings().wifiPort, "WIFIONLY"));
  EXPECT_FALSE(current().checkNotNode("WIFIONLY"));
  ASSERT_EQ(wakeLog("mobile-master", "getDeviceInfo", "WIFIONLY").size(), 1u);

  current().getStatus("WIFIONLY");
  // The second question at the Wi-Fi master shows that the request went out. After a further 200
  // ms the mobile master's count must still be 1; the wake-up then raises it to 2 and the rebuilt
  // instance to 3.
  ASSERT_TRUE(waitForLog("wifi-master", "getDeviceInfo", "WIFIONLY", 2));
  QTest::qWait(200);
  EXPECT_EQ(wakeLog("mobile-master", "getDeviceInfo", "WIFIONLY").size(), 1u);

  current().wakeup("WIFIONLY");  // wake-ups still go to both
  ASSERT_TRUE(waitForLog("mobile-master", "getDeviceInfo", "WIFIONLY", 2));

  server().getStatus("WIFIONLY");
  ASSERT_TRUE(waitForLog("mobile-master", "getDeviceInfo", "WIFIONLY", 3));
}

TEST_F(WakeupSimTest, ReportsOfTheTwoServersAreMergedByTheOrderOfStates) {
  auto states = record("DUO1");
  current().getStatus("DUO1");
  ASSERT_TRUE(waitForLog("wifi-node1", "getStatus", "DUO1", 1));
  ASSERT_TRUE(waitForLog("mobile-node0", "getStatus", "DUO1", 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !states->empty(); }, 10000));
  // Both servers report offline, and the second report must not call the listener again. The wait
  // gives such a call time to show.
  QTest::qWait(200);
  EXPECT_EQ(*states, std::vector<State>{State::offline});

  ASSERT_TRUE(controlCloud({{"cmd", "wake_state"}, {"server", "mobile"}, {"device", "DUO1"}, {"status", "activation"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return states->size() == 2; }, 10000));
  EXPECT_EQ(states->back(), State::online);  // offline (Wi-Fi), then online (mobile)

  ASSERT_TRUE(controlCloud({{"cmd", "wake_state"}, {"server", "wifi"}, {"device", "DUO1"}, {"status", "offline"}}));
  // Sleep ranks before online, so the Wi-Fi server's report cannot displace the online state that
  // came from the mobile server.
  ASSERT_TRUE(controlCloud({{"cmd", "wake_state"}, {"server", "wifi"}, {"device", "DUO1"}, {"status", "sleep"}}));
  QTest::qWait(300);
  EXPECT_EQ(states->size(), 2u);  // the same offline again, and an earlier state of the other server
  EXPECT_EQ(current().mergedState("DUO1"), State::online);

  // The online state came from the mobile server, so that server may take it back, even to a state
  // that ranks earlier.
  ASSERT_TRUE(controlCloud({{"cmd", "wake_state"}, {"server", "mobile"}, {"device", "DUO1"}, {"status", "sleep"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return states->size() == 3; }, 10000));
  EXPECT_EQ(states->back(), State::sleep);  // the same server replaces

  std::vector<State> late;
  current().addListener("DUO1", DeviceWakeUpServer::WakeListener::function(&current(),
                                    [&late](const std::string&, State state) { late.push_back(state); }));
  EXPECT_EQ(late, std::vector<State>{State::sleep});  // called at once with the known state
}

TEST_F(WakeupSimTest, ADeviceNoServerReachesNeverCallsItsListeners) {
  auto states = record("NOWHERE1");
  current().getStatus("NOWHERE1");
  current().wakeup("NOWHERE1");
  // checkNotNode() turns true once both masters have answered that they have no node, so the
  // silence checked below is not just a reply still under way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return current().checkNotNode("NOWHERE1"); }, 10000));
  QTest::qWait(200);
  EXPECT_TRUE(states->empty());
  EXPECT_FALSE(current().mergedState("NOWHERE1"));
}

TEST_F(WakeupSimTest, TheAutoWakeListSurvivesARebuildAndACheckWithAnEmptyMapWakesEveryListedDevice) {
  current().saveAutoWakeup("AUTO1");
  current().saveAutoWakeup("AUTO2");
  auto stored = [] { return stores::Preferences::instance().get(stores::keys::wifiWakeKey).value_or(""); };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // With exceptions turned off, parse() gives a discarded value for the empty text read
        // before anything is stored, and is_object() is then false. An entry can also be there
        // before its node is known, so the wait asks for "port" as well.
        const auto list = json::parse(stored(), nullptr, false);
        return list.is_object() && list.contains("AUTO1") && list["AUTO1"].contains("port") &&
               list.contains("AUTO2") && list["AUTO2"].contains("port");
      },
      10000));
  const auto list = json::parse(stored());
  EXPECT_EQ(list["AUTO1"]["ip"], "127.0.0.1");
  EXPECT_EQ(list["AUTO1"]["port"], cloudsim_->wakeupPorts()["wifi"]["nodes"][0]);
  EXPECT_EQ(list["AUTO2"]["port"], cloudsim_->wakeupPorts()["wifi"]["nodes"][1]);
  // The mobile server has no node for them: nothing stored there.
  EXPECT_FALSE(stores::Preferences::instance().get(stores::keys::mobileWakeKey));

  const size_t woken1 = wakeLog("wifi-node0", "toDevice", "AUTO1").size();
  const size_t woken2 = wakeLog("wifi-node1", "toDevice", "AUTO2").size();
  // Only AUTO1 is asked about, yet AUTO2 is woken too: the fresh instance has an empty map, so it
  // loads the stored list and wakes every device on it.
  EXPECT_EQ(server().checkAutoWakeup("AUTO1"), true);  // a fresh instance: loads and wakes
  ASSERT_TRUE(waitForLog("wifi-node0", "toDevice", "AUTO1", woken1 + 1));
  ASSERT_TRUE(waitForLog("wifi-node1", "toDevice", "AUTO2", woken2 + 1));
  EXPECT_EQ(current().checkAutoWakeup("OTHER1"), false);  // only answers now
  QTest::qWait(200);
  EXPECT_EQ(wakeLog("wifi-node0", "toDevice", "AUTO1").size(), woken1 + 1);

  // The stored list is read back without a wait, so the removal has to reach the preferences
  // before the call returns.
  current().removeAutoWakeup("AUTO2");
  EXPECT_FALSE(json::parse(stored()).contains("AUTO2"));
}

TEST_F(WakeupSimTest, TheOfflineTimeComesFromTheMobileServersNode) {
  // 0 stands for "not known" before any report has come, and also for a device such as MOB2 whose
  // report carries no offline time.
  EXPECT_EQ(current().getDeviceOfflineTime("MOB1"), 0);
  auto states = record("MOB1");
  current().getStatus("MOB1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !states->empty(); }, 10000));
  EXPECT_EQ(states->back(), State::lowPowerOff);
  EXPECT_EQ(current().getDeviceOfflineTime("MOB1"), 1700000123);

  server();
  auto other = record("MOB2");  // asleep: no offline time came
  current().getStatus("MOB2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !other->empty(); }, 10000));
  EXPECT_EQ(current().getDeviceOfflineTime("MOB2"), 0);
}

TEST_F(WakeupSimTest, CloudsimDropsMessagesSignedWithAWrongKey) {
  DeviceWakeUpServer::setSettings(settings("SKwrong012345678"));
  server();
  auto states = record("MOB2");
  current().getStatus("MOB2");
  // Waits for cloudsim to log the refusal, which proves the request arrived; the missing state is
  // then due to the signature and not to a slow connection.
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        for (const auto& entry : cloudsim_->requests())
          if (entry.value("reason", "") == "signature" && entry["message"].value("did", "") == "MOB2") return true;
        return false;
      },
      10000));
  QTest::qWait(300);
  EXPECT_TRUE(states->empty());
  // No answer must not be taken for the answer "no node", or later status requests would skip this
  // server.
  EXPECT_FALSE(current().hasNotNode(settings().wifiPort, "MOB2"));  // no answer came
}

// Seconds on the clock the camera stamps with; std::time() reads a coarser one that can
// lag it by a few milliseconds across a second's edge.
int64_t realtimeSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST_F(WakeupSimTest, AnIdleBatteryCameraFallsAsleepEndsItsSessionAndReportsWhenItFellAsleep) {
  BridgeScope bridge;
  // A quiet online camera may fall asleep before the connect: wake it by control first.
  ASSERT_TRUE(camsim_->control({{"cmd", "set_wake_state"}, {"device", "IDLE1"}, {"state", "online"}}));
  // The clock is read before the connect and again after the disconnect, so the time of last
  // contact must lie between the two, ends included, as all three are whole seconds.
  const int64_t connectedAt = realtimeSeconds();
  const auto [handle, events] = connectWithEvents(bridge, "IDLE1");
  ASSERT_TRUE(handle);

  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Searches all the events, since another one may follow the disconnect before the
        // condition is next checked.
        return std::find(events->begin(), events->end(), ClientConnectState::CONNECT_STATUS_DISCONNECT) !=
               events->end();
      },
      10000));
  const int64_t endedAt = realtimeSeconds();
  const auto lastContact = await(bridge.api().clientCheckTimeout(handle, camsim_->initString(), 1));
  ASSERT_TRUE(lastContact && lastContact->ok() && *lastContact->value);
  EXPECT_GE(**lastContact->value, connectedAt);
  EXPECT_LE(**lastContact->value, endedAt);
  const auto again = await(bridge.api().clientConnect(handle, camsim_->initString(), 0, 0));
  ASSERT_TRUE(again && again->ok());
  EXPECT_EQ(*again->value, ClientConnectState::CONNECT_STATUS_OFFLINE);  // asleep: refused
  await(bridge.api().clientDestroy(handle));
}

TEST_F(WakeupSimTest, PuttingACameraToSleepByControlEndsItsSession) {
  BridgeScope bridge;
  const auto [handle, events] = connectWithEvents(bridge, "CTRL1");
  ASSERT_TRUE(handle);
  // CTRL1 is configured without an "idle_sleep_ms", so it is this command that ends the session.
  ASSERT_TRUE(camsim_->control({{"cmd", "set_wake_state"}, {"device", "CTRL1"}, {"state", "sleep"}}));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !events->empty() && events->back() == ClientConnectState::CONNECT_STATUS_DISCONNECT; }, 10000));
  await(bridge.api().clientDestroy(handle));
}

TEST_F(WakeupSimTest, AnOfflineCameraReportsWhenItWentOfflineNeverZero) {
  BridgeScope bridge;
  // The 0 for OFFB2 is not an expected time: it marks a camera without a configured last contact,
  // whose reported time must merely be later than 1600000000.
  for (const auto& [id, expected] : std::vector<std::pair<std::string, int64_t>>{{"OFFB1", 1600000000}, {"OFFB2", 0}}) {
    const auto handle = await(bridge.api().clientCreate(id, std::nullopt));
    ASSERT_TRUE(handle && handle->ok() && *handle->value);
    const auto lastContact = await(bridge.api().clientCheckTimeout(*handle->value, camsim_->initString(), 1));
    ASSERT_TRUE(lastContact && lastContact->ok() && *lastContact->value) << id;
    if (expected)
      EXPECT_EQ(**lastContact->value, expected);
    else
      EXPECT_GT(**lastContact->value, 1600000000) << id;  // camsim's start
    await(bridge.api().clientDestroy(*handle->value));
  }
}

}  // namespace
}  // namespace device
