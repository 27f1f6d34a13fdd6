// The NVR road end to end against camsim's NVR mode: connectNVRDevice with its
// verdicts and shared answer, the heartbeat on fake time, the NVR commands and relay
// settings round-tripping through camsim's state, and adding an NVR to an account.
#include <time.h>

#include <QDateTime>

#include "connect_fixture.h"
#include "core/clock.h"
#include "device/device_cgi_manager.h"
#include "device/device_event_bus.h"
#include "device/camera_device/lifecycle_observer.h"
#include "device/nvr/nvr_relay_command.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/p2p_device/p2p_connect.h"
#include "device_key/device_key_plugin_c_api.h"
#include "core/fake_clock.h"
#include "logging/kq_log.h"
#include "stdout_capture.h"

namespace device::connect_test {
namespace nvr_sim {

using S = CameraConnectState;
using namespace std::chrono_literals;

constexpr int kWaitMs = 20000;

nlohmann::json nvrFixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "NVRK8", "kind": "nvr", "password": "npw", "channel_count": 8, "maxdev": 16},
    {"id": "NVRKT", "kind": "nvr", "password": "npw", "channel_count": 2, "time_zone": 480,
     "devinfo": {"support_timeset": 1, "support_relay": "1", "mobile_iccid": 8986, "support_newpb": 1}},
    {"id": "NVRKS", "kind": "nvr", "password": "npw", "families": {"nvr:heart": {"silent": true}}},
    {"id": "NVRKP", "kind": "nvr", "password": "npw", "login_result": "-10000"},
    {"id": "NVRKI", "kind": "nvr", "password": "npw", "login_result": "-20001"},
    {"id": "NVRKN", "kind": "nvr", "password": "npw", "login_result": "-20002"},
    {"id": "NVRKM", "kind": "nvr", "password": "npw", "login_result": "-20004"},
    {"id": "NVRKF", "kind": "nvr", "password": "npw", "refuse": true},
    {"id": "NVRKX", "kind": "nvr", "password": "npw", "channel_count": 16,
     "channels": [{"chn": 5, "status": {"alias": "porch"}, "wake_state": "sleep"}]},
    {"id": "NVRKB", "kind": "nvr", "password": "bind-pw", "channel_count": 1},
    {"id": "NVRKR", "kind": "nvr", "password": "relay-pw", "channel_count": 4,
     "nvr_replies": {"dev_autoadd": {"res": "0"}},
     "wifi_networks": [{"ssid_hex": "436166c3a9", "mac": "aa:01"}, {"ssid_hex": "436166e92031", "haskey": 0},
                       {"ssid_hex": "f09f988041", "siglv": 20}, {"ssid_hex": "4e6574e9", "mac": "aa:04"}]}
  ]})");
}

class NvrSimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() {
    const char* zone = std::getenv("TZ");
    savedZone_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    startCamsim(nvrFixture());
  }
  static void TearDownTestSuite() {
    stopCamsim();
    if (savedZone_) ::setenv("TZ", savedZone_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  void SetUp() override {
    ConnectFixture::SetUp();
    ClientIdentitySettings::current().initStrings["NVRK"] = camsim_->initString();
    DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
  }

  std::shared_ptr<CameraDevice> nvr(const std::string& id, const std::string& password) {
    return session(id, password, "NVR");
  }
  S connectNvr(CameraDevice& device) { return await(device.connectNVRDevice()).value_or(S::none); }

  // The NVR JSON commands camsim logged (as it parsed them: compact, secrets masked) for a device whose text starts with {"key".
  std::vector<std::string> nvrCommands(const std::string& device, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& entry : camsim_->commands(device))
      if (entry.value("kind", "") == "nvr" && entry.value("command", "").starts_with("{\"" + key + "\""))
        out.push_back(entry.value("command", ""));
    return out;
  }
  size_t waitForCommands(const std::string& device, const std::string& key, size_t count) {
    (void)QTest::qWaitFor([&] { return nvrCommands(device, key).size() >= count; }, kWaitMs);
    return nvrCommands(device, key).size();
  }

  static std::optional<std::string> savedZone_;
};

std::optional<std::string> NvrSimTest::savedZone_;

// The events of one kind the device bus delivers while the recorder lives.
template <typename Event>
struct EventRecorder {
  std::vector<Event> seen;
  core::Subscription subscription =
      uiEventBus().subscribe<Event>([this](const Event& event) { seen.push_back(event); });
  bool waitFor(size_t count) {
    return QTest::qWaitFor([&] { return seen.size() >= count; }, kWaitMs);
  }
};

TEST_F(NvrSimTest, AnEightChannelNvrConnectsStoresItsCountsOnceAndBeatsEveryFiveSeconds) {
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock installed(clock);
  EventRecorder<EventRefreshNvrChns> counts;
  EventRecorder<EventRefreshNvr> hearts;
  auto device = nvr("NVRK8", "npw");
  // Two calls in a row share one answer and one session.
  auto first = device->connectNVRDevice();
  auto second = device->connectNVRDevice();
  EXPECT_EQ(await(std::move(first)).value_or(S::none), S::connected);
  EXPECT_EQ(await(std::move(second)).value_or(S::none), S::connected);
  EXPECT_EQ(events("NVRK8", "session_open").size(), 1u);
  EXPECT_EQ(DeviceCgiManager::getInstance().getNvrChns("NVRK8"), 8);
  EXPECT_EQ(DeviceCgiManager::getInstance().getNvrMaxDev("NVRK8"), 16);
  ASSERT_TRUE(counts.waitFor(1));
  EXPECT_EQ(counts.seen[0].deviceId, "NVRK8");

  // The computer's zone (Asia/Shanghai: 1200) and clock go with every heartbeat; the
  // NVR answers the zone in seconds west and the session keeps the code.
  auto* layer = device->layer<WakeupCommandnvr>();
  EXPECT_TRUE(layer->heartbeatRunning());
  ASSERT_EQ(waitForCommands("NVRK8", "heart", 1), 1u);
  const std::string sent = nvrCommands("NVRK8", "heart").front();
  EXPECT_TRUE(sent.starts_with(R"({"heart":{"timezone":1200,"systime":)")) << sent;
  ASSERT_TRUE(hearts.waitFor(1));
  EXPECT_EQ(layer->nvrTz, 1200);
  const auto heart = nlohmann::json::parse(hearts.seen[0].heartbeat);
  EXPECT_EQ(heart["timezone"], 1200);
  EXPECT_EQ(heart["chninfo"].size(), 8u);
  clock.advance(4999ms);
  EXPECT_EQ(nvrCommands("NVRK8", "heart").size(), 1u);
  clock.advance(1ms);
  EXPECT_EQ(waitForCommands("NVRK8", "heart", 2), 2u);
  clock.advance(5000ms);
  EXPECT_EQ(waitForCommands("NVRK8", "heart", 3), 3u);

  // An unsolicited heart (a channel camera fell asleep) reaches the event too.
  ASSERT_TRUE(hearts.waitFor(3));
  const size_t before = hearts.seen.size();
  ASSERT_TRUE(camsim_->control({{"cmd", "set_wake_state"}, {"device", "NVRK8_3"}, {"state", "sleep"}}));
  ASSERT_TRUE(hearts.waitFor(before + 1));
  EXPECT_EQ(nlohmann::json::parse(hearts.seen.back().heartbeat)["chninfo"]["3"]["addstate"], 3);

  // A new session with the same counts stores nothing new and fires nothing.
  layer->cancelKeepAliveBynvr();
  auto again = nvr("NVRK8", "npw");
  EXPECT_EQ(connectNvr(*again), S::connected);
  QTest::qWait(50);
  EXPECT_EQ(counts.seen.size(), 1u);
}

TEST_F(NvrSimTest, AnNvrThatKeepsItsZoneIsAskedAndToldOnlyWhatWasConfirmed) {
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock installed(clock);
  auto device = nvr("NVRKT", "npw");
  auto* layer = device->layer<WakeupCommandnvr>();
  EXPECT_FALSE(await(layer->timeSetBynvr(1200)).value_or(true));  // no time-set support known yet
  EXPECT_TRUE(nvrCommands("NVRKT", "time_set").empty());
  ASSERT_EQ(connectNvr(*device), S::connected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return layer->isNvrSupportTimeSet; }, kWaitMs));
  // A mistyped value skips only its own field: the later flags are still read.
  EXPECT_TRUE(layer->isNvrSupportNewPb);
  EXPECT_FALSE(layer->isNvrSupportRelay);  // "1" as text is not the number 1
  EXPECT_TRUE(layer->isNvrSupportMic);     // absent counts as supported
  EXPECT_EQ(layer->softVersion, "V2.0.0");

  // The first heart went out before the device information came: the computer's zone.
  // Later ones ask "{}" until a zone is known, then carry it.
  layer->nvrTz.reset();
  clock.advance(5000ms);
  ASSERT_EQ(waitForCommands("NVRKT", "heart", 2), 2u);
  EXPECT_EQ(nvrCommands("NVRKT", "heart")[1], R"({"heart":{}})");
  // The NVR kept the zone the first heart told it and reports it back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return layer->nvrTz == 1200; }, kWaitMs));

  const int64_t now = QDateTime::currentSecsSinceEpoch();
  EXPECT_TRUE(await(layer->timeSetBynvr(1065, now)).value_or(false));
  EXPECT_EQ(layer->nvrTz, 1065);
  EXPECT_EQ(nvrCommands("NVRKT", "time_set").back(),
            R"({"time_set":{"time_zone":1065,"sys_time":)" + std::to_string(now) + "}}");
  clock.advance(5000ms);
  ASSERT_EQ(waitForCommands("NVRKT", "heart", 3), 3u);
  EXPECT_TRUE(nvrCommands("NVRKT", "heart")[2].starts_with(R"({"heart":{"timezone":1065,"systime":)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return layer->nvrTz == 1065; }, kWaitMs));
}

TEST_F(NvrSimTest, HeartbeatsPileUpWhileUnansweredAndKeepTicking) {
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock installed(clock);
  auto device = nvr("NVRKS", "npw");  // an NVR that never answers a heart
  ASSERT_EQ(connectNvr(*device), S::connected);
  auto* layer = device->layer<WakeupCommandnvr>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return layer->devType.has_value(); }, kWaitMs));
  ASSERT_EQ(waitForCommands("NVRKS", "heart", 1), 1u);
  P2PCommand& transport = device->p2pCommand();
  EXPECT_EQ(transport.pendingWaits(), 1u);
  clock.advance(5000ms);  // time 60: a 30 s wait, so heartbeats pile up
  EXPECT_EQ(transport.pendingWaits(), 2u);
  ASSERT_EQ(waitForCommands("NVRKS", "heart", 2), 2u);
  // The waits run out (30 s each, counted from their write's answer); the timer goes on.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    clock.advance(1000ms);
    const size_t sent = nvrCommands("NVRKS", "heart").size();
    return sent >= 8 && transport.pendingWaits() < sent;
  }, kWaitMs));
  EXPECT_TRUE(layer->heartbeatRunning());  // a failed heartbeat does not stop the timer
}

TEST_F(NvrSimTest, RefusingVerdictsGiveTheirStatesWithoutAHeartbeat) {
  const std::pair<const char*, S> cases[] = {
      {"NVRKP", S::password}, {"NVRKI", S::illegal}, {"NVRKN", S::none}, {"NVRKM", S::maxUser}};
  for (const auto& [id, state] : cases) {
    auto device = nvr(id, "npw");
    EXPECT_EQ(connectNvr(*device), state) << id;
    EXPECT_EQ(device->connectState(), state) << id;
    EXPECT_FALSE(device->layer<WakeupCommandnvr>()->heartbeatRunning()) << id;
    EXPECT_TRUE(nvrCommands(id, "heart").empty()) << id;
  }
  // A refused password is not tried again until something else changes the state.
  auto refused = CameraDevice::sessionInTable("NVRKP");
  ASSERT_TRUE(refused);
  const size_t logins = camsim_->commands("NVRKP").size();
  EXPECT_EQ(connectNvr(*refused), S::password);
  EXPECT_EQ(camsim_->commands("NVRKP").size(), logins);
}

TEST_F(NvrSimTest, AReconnectOfALiveLinkDropsItWithoutFallingToDisconnect) {
  const size_t opened = events("NVRKN", "session_open").size();  // also by the verdicts' test
  auto device = nvr("NVRKN", "npw");
  ASSERT_EQ(connectNvr(*device), S::none);  // the link stays up after the refusal
  ASSERT_EQ(device->p2pConnect().p2pConnectState(), ClientConnectState::CONNECT_STATUS_ONLINE);
  std::vector<S> states;
  device->addListener(ConnectStateListener::function(
      device.get(), [&states](CameraDevice&, CameraConnectState state) { states.push_back(state); }));
  EXPECT_EQ(connectNvr(*device), S::none);
  QTest::qWait(100);  // a late report of the dropped link would show here
  EXPECT_EQ(events("NVRKN", "session_open").size(), opened + 2);
  EXPECT_EQ(std::count(states.begin(), states.end(), S::disconnect), 0) << testing::PrintToString(states);
}

TEST_F(NvrSimTest, PauseStopsTheHeartbeatAndResumeOrARemovedLinkConnectsAgain) {
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock installed(clock);
  auto device = nvr("NVRK8", "npw");
  ASSERT_EQ(connectNvr(*device), S::connected);
  auto* layer = device->layer<WakeupCommandnvr>();
  auto* lifecycle = device->layer<AppLifecycleObserver>();
  lifecycle->report(AppLifecycleState::paused);
  EXPECT_EQ(device->connectState(), S::disconnect);
  EXPECT_FALSE(layer->heartbeatRunning());
  EXPECT_EQ(connectNvr(*device), S::disconnect);  // nothing while in the background
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->p2pConnect().p2pConnectState() !=
                                           ClientConnectState::CONNECT_STATUS_ONLINE; }, kWaitMs));
  const size_t logins = events("NVRK8", "session_open").size();
  lifecycle->report(AppLifecycleState::resumed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectState() == S::connected; }, kWaitMs));
  EXPECT_EQ(events("NVRK8", "session_open").size(), logins + 1);
  EXPECT_TRUE(layer->heartbeatRunning());

  // The plugin removed the link: one second later the session connects again, once.
  device->isOnlineEnd = false;
  device->p2pConnect().setP2PConnectState(ClientConnectState::CONNECT_STATUS_REMOVE_CLOSE);  // as the plugin reports it
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectState() == S::none; }, kWaitMs));
  clock.advance(999ms);
  QTest::qWait(20);
  EXPECT_EQ(device->connectState(), S::none);
  clock.advance(1ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectState() == S::connected; }, kWaitMs));
  EXPECT_TRUE(device->isOnlineEnd);
}

TEST_F(NvrSimTest, AFailedFirstLinkIsTriedAgainWithModeZero) {
  auto device = nvr("NVRKF", "npw");
  EXPECT_NE(connectNvr(*device), S::connected);
  std::vector<int> modes;
  for (const auto& entry : events("NVRKF", "session_request")) modes.push_back(entry.value("connect_mode", -1));
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes.front(), 126);
  EXPECT_EQ(modes.back(), 0);
  EXPECT_NE(device->connectState(), S::connecting);  // the session does not stay "connecting"
}

TEST_F(NvrSimTest, ChannelsListRenameWakeAndTheNvrsOwnCommands) {
  auto device = nvr("NVRKX", "npw");
  ASSERT_EQ(connectNvr(*device), S::connected);
  auto* layer = device->layer<WakeupCommandnvr>();
  auto list = await(layer->getNVRListInfo()).value_or(OrderedJson::object());
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(list["5"]["name"], "porch");
  EXPECT_EQ(list["5"]["addstate"], 3);
  EXPECT_EQ(layer->chnInfoListMap, list);

  EXPECT_TRUE(await(layer->updateIpcName(5, "Tür & \"hall\"")).value_or(false));
  EXPECT_FALSE(await(layer->updateIpcName(40, "nowhere")).value_or(true));
  EXPECT_TRUE(await(layer->wakeupNVRChn(5)).value_or(false));
  list = await(layer->getNVRListInfo()).value_or(OrderedJson::object());
  EXPECT_EQ(list["5"]["name"], "Tür & \"hall\"");
  EXPECT_EQ(list["5"]["addstate"], 1);
  EXPECT_EQ(nvrCommands("NVRKX", "wakeup").back(), R"({"wakeup":{"chn":5}})");
  EXPECT_EQ(nvrCommands("NVRKX", "list").back(), R"({"list":{}})");

  EXPECT_TRUE(await(layer->ipc_ptz(2, 4)).value_or(false));
  EXPECT_EQ(nvrCommands("NVRKX", "ipc_ptz").back(), R"({"ipc_ptz":{"chn":2,"command":4,"param":0}})");
  EXPECT_TRUE(await(layer->get_nvr_storage()).value_or(false));
  ASSERT_TRUE(layer->storageInfoMap);
  EXPECT_EQ((*layer->storageInfoMap)["1"]["devName"], "sda");

  EXPECT_FALSE(await(layer->upgradeProgressBynvr()).value_or(false) && layer->upgradeRes == 0);  // none started
  // The NVR refuses an upgrade of a channel it does not have: "res" -1 is no acceptance.
  EXPECT_FALSE(await(layer->upgradeByChn("fw.example.invalid", "/fw/x.bin", 40, "md5", "V3")).value_or(true));
  EXPECT_TRUE(await(layer->upgradeByChn("fw.example.invalid", "/fw/a\"b.bin", 3, "md5", "V3")).value_or(false));
  EXPECT_EQ(nvrCommands("NVRKX", "upgrade").back(),
            R"({"upgrade":{"server":"http://fw.example.invalid/fw/a\"b.bin","fileName":"/fw/a\"b.bin","file":"V3",)"
            R"("chn":3,"filemd5":"md5","type":1,"port":80,"file_len":0}})");
  std::vector<int64_t> percents;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(await(layer->upgradeProgressBynvr(3)).value_or(false));
    percents.push_back(layer->upgradePercent.value_or(-1));
  }
  EXPECT_EQ(percents, (std::vector<int64_t>{25, 50, 75, 100}));
  EXPECT_EQ(nvrCommands("NVRKX", "upgrade_progress").back(), R"({"upgrade_progress":{"chn":3}})");

  EXPECT_TRUE(await(layer->rebootBynvr()).value_or(false));
  EXPECT_FALSE(events("NVRKX", "session_close", kWaitMs).empty());
}

TEST_F(NvrSimTest, AddingAnNvrBindsItToTheAccount) {
  auto device = CameraDevice::create("NVRKB", "NVR", "bind-pw", "model", "1.0");
  sessions_.push_back(device);
  EXPECT_TRUE(await(device->nvrP2PConncect()).value_or(false));
  EXPECT_EQ(await(device->loginNVRFirst("bind-pw", "7")).value_or(-2), 0);
  EXPECT_EQ(DeviceCgiManager::getInstance().getNvrChns("NVRKB"), 1);
  device->setConnectState(S::connected);
  auto* layer = device->layer<WakeupCommandnvr>();
  EXPECT_EQ(await(layer->get_nvr_binding(7)).value_or(""), "-1");  // not bound yet
  EXPECT_TRUE(await(device->nvrBinding("auth-key-7", 7)).value_or(false));
  EXPECT_EQ(await(device->getNvrBind(7)).value_or(""), "0");
  EXPECT_EQ(await(device->getNvrBind(8)).value_or(""), "-1");
  EXPECT_EQ(nvrCommands("NVRKB", "bind_res").front(), R"({"bind_res":{"U":"7"}})");

  // camsim shows the body's members in order, with the secrets masked.
  const auto bindings = commandsWith("NVRKB", "set_ipc_binding_info.cgi");
  ASSERT_EQ(bindings.size(), 1u);
  const std::string logged = bindings.front().value("command", "");
  EXPECT_EQ(logged.find("auth-key-7"), std::string::npos) << logged;
  const std::vector<std::string> order = {"authkey", "security", "\"A\":\"1\"", "\"D\":\"-1\"", "\"U\":\"7\"",
                                          "\"name\":\"nvr\""};
  size_t at = 0;
  for (const auto& part : order) {
    const size_t found = logged.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " in " << logged;
    at = found;
  }
  EXPECT_NE(logged.find(R"("security":"****")"), std::string::npos) << logged;
  EXPECT_NE(logged.find(R"("authkey":"****")"), std::string::npos) << logged;
}

TEST_F(NvrSimTest, RelaySettingsRoundTripAndNoPasswordReachesALog) {
  auto device = nvr("NVRKR", "relay-pw");
  ASSERT_EQ(connectNvr(*device), S::connected);
  auto* relay = device->layer<NvrRelayCommand>();
  const bool vlog = KQLog::vlog();
  KQLog::setVlog(true);
  std::string printed;
  {
    StdoutCapture capture;
    EXPECT_TRUE(await(relay->nvrRelayWifiSetconf("aa:01", "wifi-secret-1", "Café")).value_or(false));
    const auto wrong = await(relay->nvrRelayDiskFormat(std::string("format-secret-2"))).value_or(std::nullopt);
    ASSERT_TRUE(wrong);
    EXPECT_EQ((*wrong)["res"], -10000);
    const auto formatted = await(relay->nvrRelayDiskFormat(std::string("relay-pw"))).value_or(std::nullopt);
    ASSERT_TRUE(formatted);
    EXPECT_EQ((*formatted)["res"], 0);
    KQLog::flush();
    printed = capture.text();
  }
  KQLog::setVlog(vlog);
  for (const char* secret : {"wifi-secret-1", "format-secret-2", "relay-pw"}) {
    EXPECT_EQ(printed.find(secret), std::string::npos) << secret;
    for (const auto& entry : camsim_->commands("NVRKR"))
      EXPECT_EQ(entry.dump().find(secret), std::string::npos) << entry.dump();
  }
  EXPECT_NE(printed.find("nvr id:NVRKR"), std::string::npos);
  EXPECT_EQ(nvrCommands("NVRKR", "disk_format").front(), R"({"disk_format":{"userpsw":"****","aovalue":0}})");

  // Access point, volumes, LED, push and recording settings: a set is what the next read says.
  EXPECT_TRUE(await(relay->nvrRelaySetWifiChn(false, std::nullopt, 11, std::nullopt, 3)).value_or(false));
  EXPECT_EQ(nvrCommands("NVRKR", "ap_setinfo").back(), R"({"ap_setinfo":{"zooe":3,"channel":11,"adaptive_channel":0}})");
  EXPECT_TRUE(await(relay->nvrRelaySetWifiChn(true, false, 6, 149, 3)).value_or(false));
  const auto ap = await(relay->nvrRelayGetWifiInfo()).value_or(std::nullopt);
  ASSERT_TRUE(ap);
  EXPECT_EQ((*ap)["zooe"], 3);
  EXPECT_EQ((*ap)["channel_5g"], 149);
  EXPECT_EQ((*ap)["auto_5g"], 0);
  EXPECT_TRUE(await(relay->nvrRelaySetConf(20, 80)).value_or(false));
  const auto volumes = await(relay->nvrRelayGetSetConf()).value_or(std::nullopt);
  ASSERT_TRUE(volumes);
  EXPECT_EQ((*volumes)["aivalue"], 20);
  EXPECT_EQ((*volumes)["aovalue"], 80);
  EXPECT_TRUE(await(relay->nvrRelayGetLed()).value_or(false));
  EXPECT_TRUE(await(relay->nvrRelaySetLed(false)).value_or(false));
  EXPECT_FALSE(await(relay->nvrRelayGetLed()).value_or(true));
  EXPECT_EQ(nvrCommands("NVRKR", "led_setstatus").back(), R"({"led_setstatus":{"enable":0}})");
  EXPECT_TRUE(await(relay->nvrRelayChnSetpush(2, false)).value_or(false));
  EXPECT_FALSE(await(relay->nvrRelayChnGetpush(2)).value_or(true));
  EXPECT_TRUE(await(relay->nvrRelayChnGetpush(1)).value_or(false));
  // A fresh channel records nothing by plan, with sound; a grid that is not 168 hours of
  // "f", "0" or "1", or a mode above 2, is refused and changes nothing.
  auto plan = await(relay->nvrRelayChnVideoPlanGet(1)).value_or(std::nullopt);
  ASSERT_TRUE(plan);
  EXPECT_EQ((*plan)["rec_mode"], 2);
  EXPECT_EQ((*plan)["rec_cus"], std::string(168, 'f'));
  EXPECT_EQ((*plan)["audio_enable"], 1);
  const std::string grid = std::string(24, '0') + std::string(144, 'f');
  EXPECT_FALSE(await(relay->nvrRelayChnVideoPlanSet(false, 1, "0-24", 2)).value_or(true));
  EXPECT_FALSE(await(relay->nvrRelayChnVideoPlanSet(false, 1, grid, 3)).value_or(true));
  EXPECT_TRUE(await(relay->nvrRelayChnVideoPlanSet(false, 1, grid, 2)).value_or(false));
  plan = await(relay->nvrRelayChnVideoPlanGet(1)).value_or(std::nullopt);
  ASSERT_TRUE(plan);
  EXPECT_EQ((*plan)["rec_mode"], 2);
  EXPECT_EQ((*plan)["rec_cus"], grid);
  EXPECT_EQ((*plan)["audio_enable"], 0);

  // "res" as the text "0" is a failure here.
  EXPECT_FALSE(await(relay->autoAdd(true)).value_or(true));
  EXPECT_EQ(nvrCommands("NVRKR", "dev_autoadd").back(), R"({"dev_autoadd":{"start":1}})");

  // A deleted channel leaves the list.
  EXPECT_TRUE(await(relay->nvrRelayDelChn(3)).value_or(false));
  const auto list = await(device->layer<WakeupCommandnvr>()->getNVRListInfo()).value_or(OrderedJson::object());
  EXPECT_EQ(list.size(), 3u);
  EXPECT_FALSE(list.contains("3"));
  EXPECT_FALSE(await(relay->nvrRelayChnGetpush(3)).value_or(true));

  // Network names in UTF-8, Latin-1 and cut-short forms all read.
  const auto networks = await(relay->nvrRelayWifiSacnList()).value_or(std::nullopt);
  ASSERT_TRUE(networks);
  const auto& names = (*networks)["listinfo"];
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0]["ssid"], "Café");
  EXPECT_EQ(names[1]["ssid"], "Café 1");
  EXPECT_EQ(names[1]["haskey"], 0);
  EXPECT_EQ(names[2]["ssid"], "\xF0\x9F\x98\x80" "A");
  EXPECT_EQ(names[3]["ssid"], "Neté");
}

}  // namespace nvr_sim
}  // namespace device::connect_test
