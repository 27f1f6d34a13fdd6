// The network, audio, video, power, PTZ and companion families against camsim: the
// texts the device receives, and values that round-trip through the device's state.
#include <QTest>
#include <functional>

#include "connect_fixture.h"
#include "core/fake_clock.h"
#include "device/commands/camera_command.h"
#include "device/commands/control/companion_commands.h"
#include "device/commands/control/control_request.h"
#include "device/commands/control/power_command.h"
#include "device/commands/control/ptz_command.h"
#include "device/commands/control/sim_command.h"
#include "device/commands/control/video_command.h"
#include "device/commands/control/voice_command.h"
#include "device/commands/control/wifi_command.h"
#include "device/commands/status_command.h"
#include "device/records/control_lists.h"
#include "loop_stall.h"
#include "probe_figures.h"

namespace device::connect_test {
namespace control_sim {

using S = CameraConnectState;

// One JSON document describes the simulated devices, and most tests take a device of their own, so
// that the texts logged for one id stay countable. The status flags are what the commands looked
// up with featureOf depend on. A family marked silent gets no reply, which the sound repeat test
// (CTRL04) and the picture timeout test (CTRL07) need. refusedLowPower on CTRL08 names 10000, the
// value sent for PowerMode::veryLow, so that level is turned down while others are accepted.
nlohmann::json controlFixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "CTRL01", "password": "pw", "status": {"haveWifi": "1", "support_low_power": "1",
      "support_presetCruise": "1", "support_privacy_pos": "1"}},
    {"id": "CTRL02", "password": "pw",
     "status": {"haveWifi": "1", "support_4G_module": "1", "support_WiFi_Enhanced_Mode": "1"},
     "params": {"operator": "3", "signal": "5", "iccid": "8986001", "double_sim_switch": "1"},
     "families": {"wifi_scan.cgi": {"networks": [
       {"ssid": "home", "mac": "aa:bb", "security": "4", "dbm0": "-40", "dbm1": "-45", "mode": "0", "channel": "6"},
       {"ssid": "shop", "mac": "cc:dd", "security": "0", "mode": "0", "channel": "11"}]}}},
    {"id": "CTRL03", "password": "pw", "status": {"haveWifi": "1"}},
    {"id": "CTRL04", "password": "pw", "families": {"audiostream.cgi": {"silent": true}}},
    {"id": "CTRL05", "password": "pw", "status": {"support_g711a": "1", "EchoCancellationVer": "2"}},
    {"id": "CTRL06", "password": "pw", "params": {"human_black_light_mode_status": "1"}},
    {"id": "CTRL07", "password": "pw", "families": {"get_camera_params.cgi": {"silent": true}}},
    {"id": "CTRL08", "password": "pw", "status": {"support_low_power": "1", "support_remote_poweroff": "1"},
     "params": {"support_mode": "25"},
     "families": {"trans_cmd_string.cgi": {"refusedLowPower": ["10000"]}}},
    {"id": "CTRL09", "password": "pw", "status": {"support_presetCruise": "1", "support_privacy_pos": "1"}},
    {"id": "CTRL10", "password": "pw", "status": {"bm1_support": "1"}, "params": {"greet_mode": "1", "subtype_mode": "2", "language": "3"},
     "families": {"get_feeder_param.cgi": {"values": {"lock_status": "1", "led_status": "on",
       "dnd_num": "3", "dnd0_days": "1,2,3", "dnd2_status": "1"}}}},
    {"id": "CTRL11", "password": "pw", "status": {"haveWifi": "1"},
     "families": {"wifi_scan.cgi": {"more_networks": 100000}}},
    {"id": "NVRC1", "kind": "nvr", "password": "pw", "channels": [{"status": {"alias": "gate"}}]}
  ]})");
}

class ControlSimTest : public ConnectFixture {
 protected:
  // The simulator is started once, before the first test of the suite, and stopped after the last,
  // so a test can't count on a camera process of its own.
  static void SetUpTestSuite() { startCamsim(controlFixture()); }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    // The base set-up runs first. The init string is then stored under CTRL, the letters the
    // camera ids of the fixture begin with, before a test body opens its first session.
    ConnectFixture::SetUp();
    ClientIdentitySettings::current().initStrings["CTRL"] = camsim_->initString();
  }

  // A connected session whose creation pass ran on a fresh status.
  std::shared_ptr<CameraDevice> connected(const std::string& id) {
    // The checks here are EXPECT because an ASSERT can't be used in a function that returns a
    // value. A failed connection is therefore reported and the device still returned, so callers
    // assert on the feature pointers before they use them.
    auto device = session(id, "pw");
    EXPECT_EQ(connect(*device), S::connected) << id;
    // The status is read again after the login, and awaited, so that callers can look up commands
    // that exist only for certain status flags.
    EXPECT_TRUE(await(device->layer<CameraCommand>()->getStatus(false, std::nullopt, std::chrono::seconds(0)))
                    .value_or(nullptr));
    return device;
  }

  // The texts the device received that start with one of `prefixes`, in order.
  std::vector<std::string> received(const std::string& device, const std::vector<std::string>& prefixes) {
    // The inner loop doesn't stop at a match, so a text that starts with two of the prefixes would
    // be listed twice. Callers that compare counts must pass prefixes that don't overlap, such as
    // the cmd=2106 pair that differs in command=2& and command=4&.
    std::vector<std::string> texts;
    // An entry without a command field becomes an empty text, which no non-empty prefix matches,
    // so it drops out of the count.
    for (const auto& entry : camsim_->commands(device)) {
      const std::string text = entry.value("command", "");
      for (const auto& prefix : prefixes)
        if (text.starts_with(prefix)) texts.push_back(text);
    }
    return texts;
  }
  // Runs the task, moving the fake clock on a second at a time (at most `limit`) until
  // it ends: a reply wait's timer starts when its write answered, which the event loop
  // brings at its own pace.
  template <typename T>
  std::optional<T> advancedUntilDone(core::FakeClock& clock, QCoro::Task<T>&& task, int limit) {
    // The slot is shared with the callback because the task may outlive this function: if the
    // limit is reached first, the callback can still write to the slot later without touching a
    // dead stack frame.
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    for (int second = 0; second < limit && !slot->has_value(); ++second) {
      // The real wait comes before the clock step so that pending socket events are handled and
      // the reply timer can start. A limit of 8 thus costs about 400 ms of real time for 8 seconds
      // of the fake clock. The wait after the loop catches a result set off by the last step.
      QTest::qWait(50);
      clock.advance(std::chrono::seconds(1));
    }
    (void)QTest::qWaitFor([&] { return slot->has_value(); }, 1000);
    // An empty result means the task never ended. It compares unequal to false, so a caller that
    // expects false still notices a task that hangs.
    return *slot;
  }

  // Waits until `count` such texts arrived.
  std::vector<std::string> receivedAtLeast(const std::string& device, const std::vector<std::string>& prefixes,
                                           size_t count) {
    // The list is refreshed inside the condition, so what is returned is the last poll, also when
    // the 20 seconds of real time run out. It can then be shorter than count, or longer if several
    // texts came together, and the caller has to check the size.
    std::vector<std::string> texts;
    (void)QTest::qWaitFor([&] { return (texts = received(device, prefixes)).size() >= count; }, 20000);
    return texts;
  }
};

// Builds a plan whose first word is 3 and whose other words are -1, so plan(3) is 3, -1, -1. The
// first word differs from the rest so that a shifted or reversed list shows up in the text. Zero
// words give an empty list.
std::vector<int> plan(size_t words) {
  std::vector<int> list(words, -1);
  if (!list.empty()) list[0] = 3;
  return list;
}

// One table of operations and the texts the device must receive for them (an empty
// text: nothing may be sent).
TEST_F(ControlSimTest, TheDeviceReceivesTheTextsOfTheVocabulary) {
  auto device = connected("CTRL01");
  auto* wifi = featureOf<WifiCommand>(*device);
  auto* motor = featureOf<MotorCommand>(*device);
  auto* zoom = featureOf<MultipleZoomCommand>(*device);
  auto* power = featureOf<PowerCommand>(*device);
  auto* check = featureOf<CheckIntervalCommand>(*device);
  auto* cruise = featureOf<PresetCruiseCommand>(*device);
  auto* privacy = featureOf<PrivacyPositionCommand>(*device);
  auto* video = device->layer<VideoCommand>();
  // The rows below call through these pointers, so a feature the device doesn't offer has to end
  // the test here.
  ASSERT_TRUE(wifi && motor && zoom && power && check && cruise && privacy && video);
  // The name holds a space and an ampersand to show the encoding: "a b&c" must arrive as a+b%26c,
  // or the ampersand would start a new parameter. The security type and the password read as ****
  // in the logged text, so the join rows check that those fields are present and in place, not
  // their values.
  const WiFiInfo network{.ssid = "a b&c", .security = "3", .channel = "6"};

  // The expected text carries 21 plan words: the 3, then -1 for numbers 2 to 21. The row passes
  // plan(22), so the word beyond the 21st must not be sent and the enable flag goes out as 0. With
  // plan(20) a word is missing and the command must refuse without sending.
  std::string cruisePlan = "trans_cmd_string.cgi?cmd=2017&command=10&mark=781698&preset_cruise_plan1=3&";
  for (int i = 2; i <= 21; ++i) cruisePlan += "preset_cruise_plan" + std::to_string(i) + "=-1&";
  cruisePlan += "preset_cruise_plan_enable=0&";

  // run is a function rather than a ready task, so a row's command starts only when the loop
  // reaches it. That keeps the texts in the order of the table, which the count below relies on.
  struct Row {
    const char* what;
    std::function<QCoro::Task<bool>()> run;
    bool answer;
    std::string text;
  };
  // Several rows stand in pairs around a limit or an optional field. Sensor guard 16 is sent and
  // 17 is refused; motor 2 adds channel=2 while motor 0 adds no channel; a join without an area
  // leaves the parameter out instead of sending it empty. A refused row answers false and has an
  // empty text.
  const Row rows[] = {
      {"join with area", [&] { return wifi->configWiFi(network, "pw d", 7, "area=eu"); }, true,
       "set_wifi.cgi?ssid=a+b%26c&channel=6&authtype=****&wpa_psk=****&enable=1&area=eu&userid=7&"},
      {"join without area", [&] { return wifi->configWiFi(network, "pw", 7); }, true,
       "set_wifi.cgi?ssid=a+b%26c&channel=6&authtype=****&wpa_psk=****&enable=1&userid=7&"},
      {"superHD stream", [&] { return video->startStream(VideoResolution::superHD); }, true,
       "livestream.cgi?streamid=10&substream=100&"},
      {"low stream", [&] { return video->startStream(VideoResolution::low); }, true,
       "livestream.cgi?streamid=10&substream=4&"},
      {"stream stop", [&] { return video->stopStream(); }, true, "livestream.cgi?streamid=16&substream=0&"},
      {"full-colour hours", [&] { return video->fullColorTiming(20, 8); }, true,
       "camera_control.cgi?param=37&value=0&fullcolormode=2&fullcolordefault=0&fullcolorstart=20&fullcolorstop=8"},
      {"stop left, motor 0", [&] { return motor->stopLeft(0); }, true, "decoder_control.cgi?command=5&onestep=0&"},
      {"start left with lens, speed, motor", [&] { return motor->startLeft({.binocular = "1", .speed = 5, .motor = 2}); },
       true, "decoder_control.cgi?command=4&onestep=0&curr_binocular=1&motor_speed=5&channel=2&"},
      {"start left plain", [&] { return motor->startLeft(); }, true, "decoder_control.cgi?command=4&onestep=0&"},
      {"to preset 4", [&] { return motor->toPresetLocation(4); }, true, "decoder_control.cgi?command=39&onestep=0&"},
      {"delete preset 0", [&] { return motor->deletePresetLocation(0); }, true,
       "decoder_control.cgi?command=62&onestep=0&"},
      {"preset 5", [&] { return motor->setPresetLocation(5); }, false, ""},
      {"horizontal patrol", [&] { return motor->run(MotorOperation::startLeftAndRight); }, true,
       "decoder_control.cgi?command=28&onestep=0&"},
      {"sensor guard 16", [&] { return motor->configCameraSensorGuard(16); }, true,
       "set_sensor_preset.cgi?sensorid=255&presetid=16&"},
      {"sensor guard 17", [&] { return motor->configCameraSensorGuard(17); }, false, ""},
      {"4X zoom level 3", [&] { return zoom->multipleZoom4XCommand(3); }, true,
       "decoder_control.cgi?command=23&onestep=0&"},
      {"zoom multiple 6", [&] { return zoom->multipleZoomCommand(6); }, true, "decoder_control.cgi?command=84&param=6&"},
      {"18X zoom in", [&] { return zoom->multipleZoom18XCommand(17); }, true,
       "decoder_control.cgi?command=17&speed=255&"},
      {"18X stop", [&] { return zoom->stopMultipleZoom18XCommand(15); }, true, "decoder_control.cgi?command=15&speed=1&"},
      {"very low power with AOV", [&] { return power->controlPower(PowerMode::veryLow, 1); }, true,
       "trans_cmd_string.cgi?cmd=2106&command=2&lowPower=10000&AOV_mode_enable=1&"},
      {"linger check", [&] { return check->setLingerCheckInterval(1, 2); }, true,
       "trans_cmd_string.cgi?cmd=2106&command=4&humanDetection=2&LingerCheckIntervalSwitch=1&"
       "LingerCheckIntervalSDuration=15&"},
      {"empty cruise line", [&] { return cruise->setPresetCruiseLine({}); }, true,
       "trans_cmd_string.cgi?cmd=2160&command=0&sumPreset=0&"},
      {"cruise plan", [&] { return cruise->setPresetCruisePlan(plan(22)); }, true, cruisePlan},
      {"short cruise plan", [&] { return cruise->setPresetCruisePlan(plan(20)); }, false, ""},
      {"short privacy plan", [&] { return privacy->setPrivacyPlan(1, plan(3)); }, false, ""},
      {"privacy off", [&] { return privacy->controlPrivacyPosStatus(false); }, true,
       "trans_cmd_string.cgi?cmd=2013&command=1&posturn=3&"},
  };
  const std::vector<std::string> prefixes = {"set_wifi", "livestream", "camera_control", "decoder_control",
                                             "set_sensor_preset", "trans_cmd_string.cgi?cmd=2106&command=2&",
                                             "trans_cmd_string.cgi?cmd=2106&command=4&", "trans_cmd_string.cgi?cmd=2160",
                                             "trans_cmd_string.cgi?cmd=2017", "trans_cmd_string.cgi?cmd=2013"};
  // Connecting may already have sent texts with these prefixes, so the count starts from what is
  // there and not from zero.
  size_t expected = received("CTRL01", prefixes).size();
  for (const Row& row : rows) {
    EXPECT_EQ(await(row.run()), row.answer) << row.what;
    // A refused row leaves the expected count as it is. If it did send something, the next row
    // with a text would see either one text too many or the wrong last text. The table ends with a
    // row that has a text, so each refused row is covered.
    if (row.text.empty()) continue;  // the next row finds exactly one more text
    const auto texts = receivedAtLeast("CTRL01", prefixes, ++expected);
    // A missing text would put the count of each later row out by one, so the test stops at the
    // first mismatch.
    ASSERT_EQ(texts.size(), expected) << row.what;
    EXPECT_EQ(texts.back(), row.text) << row.what;
  }
}

TEST_F(ControlSimTest, ScansAreThrottledOnTheClockAndReadAsTheCameraWroteThem) {
  auto device = connected("CTRL02");
  auto* wifi = featureOf<WifiCommand>(*device);
  ASSERT_TRUE(wifi);
  // This clock stands still until it is advanced, so calls made without a step in between fall in
  // the same second however slowly the test runs.
  core::FakeClock clock(QDateTime::currentDateTime());
  core::ScopedClock installed(clock);

  const auto list = await(wifi->wifiScan(std::chrono::seconds(1))).value_or(std::vector<WiFiInfo>{});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].toString(), "ssid:home mac:aa:bb security:4 mode:0 channel:6 dbm0:-40 dbm1:-45");
  EXPECT_EQ(list[1].dbm0, "0");  // missing in the reply
  EXPECT_EQ(list[1].dbm1, "0");
  // The same second: nothing sent.
  EXPECT_EQ(await(wifi->wifiScan(std::chrono::seconds(1))).value_or(std::vector<WiFiInfo>{}).size(), 2u);
  // A scan while one waits answers the list at once and sends nothing.
  clock.advance(std::chrono::seconds(1));
  // The list is emptied so that the overlapping call can be told apart: it has to return the list
  // as it stands, which is now empty, and not the two networks the running scan will bring.
  wifi->wifiList.clear();
  auto running = wifi->wifiScan(std::chrono::seconds(1));
  EXPECT_TRUE(wifi->_isWifiScanLoading);
  // The fallback holds one entry, so a call that timed out would not pass for the empty list
  // expected here.
  EXPECT_TRUE(await(wifi->wifiScan(std::chrono::seconds(0))).value_or(std::vector<WiFiInfo>{{}}).empty());
  EXPECT_EQ(await(std::move(running)).value_or(std::vector<WiFiInfo>{}).size(), 2u);
  // Four calls led to two texts: the first scan and the one after the clock moved on. The repeat
  // within the same second and the overlapping call added none.
  EXPECT_EQ(received("CTRL02", {"wifi_scan.cgi"}).size(), 2u);

  // A camera that sees no network.
  auto lonely = connected("CTRL03");
  auto* none = featureOf<WifiCommand>(*lonely);
  ASSERT_TRUE(none);
  const auto empty = await(none->wifiScan(std::chrono::seconds(1))).value_or(std::vector<WiFiInfo>{});
  // A scan that finds nothing gives one placeholder entry, not an empty list. It has no ssid and a
  // dbm0 of "-1", unlike a real network without a signal value, which reads "0". Code that walks
  // the list must allow for it.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].dbm0, "-1");
  EXPECT_FALSE(empty[0].ssid);
}

// A camera whose scan reports 100,000 networks (megabytes, in fragments): the list
// keeps the first networks a camera's scan can hold, and the reply is read without
// holding the event loop.
TEST_F(ControlSimTest, AScanOfAHundredThousandNetworksKeepsWhatACameraCanReport) {
  auto device = connected("CTRL11");
  auto* wifi = featureOf<WifiCommand>(*device);
  ASSERT_TRUE(wifi);
  // Both watchers are made after the connection and before the scan, so their span covers the scan
  // and its reply and leaves the login out.
  testsupport::LoopStallWatch stalls;
  const testsupport::ProbeFigures probe("wifi_scan_100000_networks");
  const auto list = await(wifi->wifiScan(std::chrono::seconds(0))).value_or(std::vector<WiFiInfo>{});
  (void)probe.answered();
  (void)stalls.record("wifi_scan_100000_networks");
  // The size has to be right before front() and back() are used, as neither may be called on an
  // empty vector.
  ASSERT_EQ(list.size(), static_cast<size_t>(kMaxScannedNetworks));
  EXPECT_EQ(list.front().ssid, "net0");
  // Names count from net0, so the last one kept is one below the limit. This shows that the start
  // of the reply was kept and the rest dropped.
  EXPECT_EQ(list.back().ssid, "net" + std::to_string(kMaxScannedNetworks - 1));
  // The simulated signal values run from 1 to 30 and start over: index 29 gives 30, index 30 gives
  // 1 again. Checking the value with the name shows that the fields of the last entry belong
  // together.
  EXPECT_EQ(list.back().dbm0, std::to_string(1 + (kMaxScannedNetworks - 1) % 30));
}

TEST_F(ControlSimTest, MobileEnhancedModeAndSimChoiceComeFromTheDevice) {
  // The session is opened without connected(), because the listener must be in place before the
  // login: the first mobile read happens as the command object is created, and a listener added
  // afterwards could miss it.
  auto device = session("CTRL02", "pw");
  std::vector<std::optional<MobileNetwork>> heard;
  device->addListener(MobileInfoListener::function(
      device.get(), [&](P2PBasisDevice&, std::optional<MobileNetwork> network, int, std::optional<std::string>,
                        std::optional<std::string>, std::optional<std::string>) { heard.push_back(network); }));
  ASSERT_EQ(connect(*device), S::connected);
  ASSERT_TRUE(await(device->layer<CameraCommand>()->getStatus(false, std::nullopt, std::chrono::seconds(0))).value_or(nullptr));
  auto* mobile = featureOf<MobileCommand>(*device);
  ASSERT_TRUE(mobile);
  // The first read runs when the object is made.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 20000));
  // The fixture's operator "3" is reported as china_telecom, and its signal "5" becomes the number
  // 5, while the iccid stays text.
  EXPECT_EQ(heard[0], MobileNetwork::china_telecom);
  EXPECT_EQ(mobile->mobileSingle, 5);
  EXPECT_EQ(mobile->mobileICCID, "8986001");
  EXPECT_EQ(mobile->modeStr4g, "LTE");

  auto* enhanced = featureOf<WifiEnhancedModeCommand>(*device);
  ASSERT_TRUE(enhanced);
  EXPECT_TRUE(await(enhanced->getWifiEnhancedMode()).value_or(false));
  EXPECT_EQ(enhanced->wifiEnhancedMode, 1);

  SimCommand* sim = device->layer<SimCommand>();
  // Two optionals are nested here: the outer one is empty if the wait ran out, the inner one if
  // the device gave no usable answer. value_or flattens them, so either case fails the comparison
  // with true.
  EXPECT_EQ(await(sim->queryDoubleSimSwitch()).value_or(std::nullopt), true);
  EXPECT_EQ(await(sim->queryCurrentSim()).value_or(std::nullopt).value_or(ReplyMap{}).value("sim"), "1");
  EXPECT_TRUE(await(sim->modifyCurrentSim(2)).value_or(false));
  EXPECT_EQ(await(sim->queryCurrentSim()).value_or(std::nullopt).value_or(ReplyMap{}).value("sim"), "2");
  // A slot the device does not have: refused, and the reply names the SIM kept.
  EXPECT_FALSE(await(sim->modifyCurrentSim(3)).value_or(true));
  const auto info = await(sim->queryDoubleSimInfo(1)).value_or(std::nullopt);
  ASSERT_TRUE(info);
  // The current SIM is 2 by now, so a "1" here shows that the reply is about the slot asked for
  // and not the one in use.
  EXPECT_EQ(info->value("sim"), "1");
  EXPECT_EQ(info->value("result"), "0");

  // A session that is not logged in writes nothing.
  auto idle = session("CTRL05", "pw");
  // The fallback true is the opposite of what is expected, so a call that never finished can't
  // pass for one that answered with nothing.
  EXPECT_EQ(await(idle->layer<SimCommand>()->queryDoubleSimSwitch()).value_or(true), std::nullopt);
  EXPECT_FALSE(await(idle->layer<VoiceCommand>()->startSoundStream()).value_or(true));
  EXPECT_TRUE(received("CTRL05", {"audiostream.cgi", "trans_cmd_string.cgi?cmd=4119"}).empty());
}

TEST_F(ControlSimTest, SoundStartIsRepeatedEveryThreeSecondsUntilTheCameraAnswers) {
  auto device = connected("CTRL04");
  VoiceCommand* voice = device->layer<VoiceCommand>();
  EXPECT_FALSE(voice->supportG711());
  EXPECT_FALSE(voice->supportbothWay());
  core::FakeClock clock(QDateTime::currentDateTime());
  core::ScopedClock installed(clock);

  // Timers already pending are counted first, so the wait between two sound writes can be
  // recognised as exactly one more.
  const size_t idle = clock.pendingTimers();
  // The call answers true although this camera's audio family stays silent, so true doesn't mean
  // that the camera confirmed. The repeats go on after the task has ended.
  EXPECT_TRUE(await(voice->startSoundStream()).value_or(false));
  auto texts = receivedAtLeast("CTRL04", {"audiostream.cgi"}, 1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "audiostream.cgi?streamid=1&adpcm_ver=1&");
  // Each repeat comes 3 s of the clock after the last write was sent. Once that write
  // has answered, its wait is the one timer running.
  for (size_t writes = 2; writes <= 4; ++writes) {
    // The clock may move only once the wait has started. Advancing earlier would use up time that
    // the new timer doesn't count, and the repeat would come later than the steps below expect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingTimers() == idle + 1; }, 20000)) << writes;
    clock.advance(std::chrono::milliseconds(2999));
    // The short real wait gives a write that came too early, at 2999 ms, the chance to arrive and
    // be counted.
    QTest::qWait(20);
    EXPECT_EQ(received("CTRL04", {"audiostream.cgi"}).size(), writes - 1) << writes;
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(receivedAtLeast("CTRL04", {"audiostream.cgi"}, writes).size(), writes);
  }
  // Ten more seconds of the clock, in half-second steps with event handling in between, would be
  // enough for three further repeats. None may come: the start is written four times in all, the
  // first write and three repeats.
  for (int i = 0; i < 20; ++i) {
    clock.advance(std::chrono::milliseconds(500));
    QTest::qWait(10);
  }
  EXPECT_EQ(received("CTRL04", {"audiostream.cgi"}).size(), 4u);

  // A camera that offers G.711 and answers: one write.
  auto g711 = connected("CTRL05");
  VoiceCommand* answered = g711->layer<VoiceCommand>();
  EXPECT_TRUE(answered->supportG711());
  EXPECT_TRUE(answered->supportbothWay());
  EXPECT_TRUE(await(answered->startSoundStream()).value_or(false));
  EXPECT_TRUE(await(answered->stopSoundStream()).value_or(false));
  texts = receivedAtLeast("CTRL05", {"audiostream.cgi"}, 2);
  // A camera with G.711 is started with streamid 7, where the one without it got streamid 1 and an
  // adpcm_ver field. The list is compared as a whole, so order and number are checked too.
  EXPECT_EQ(texts, (std::vector<std::string>{"audiostream.cgi?streamid=7&", "audiostream.cgi?streamid=16&"}));
  // Another ten seconds of the clock pass to show that neither the answered start nor the stop is
  // written again.
  for (int i = 0; i < 20; ++i) {
    clock.advance(std::chrono::milliseconds(500));
    QTest::qWait(10);
  }
  EXPECT_EQ(received("CTRL05", {"audiostream.cgi"}).size(), 2u);
}

TEST_F(ControlSimTest, PictureParametersRoundTripAndTheDirectionIsToldOnce) {
  auto device = connected("CTRL06");
  VideoCommand* video = device->layer<VideoCommand>();
  // Counts the listener's calls over the whole test. Each step that should notify is followed by a
  // wait for the exact number, so a later notification can't be mistaken for an earlier one.
  int told = 0;
  VideoDirection last = VideoDirection::none;
  device->addListener(VideoChangeListener::function(device.get(), [&](P2PBasisDevice&, VideoResolution,
                                                                      VideoDirection direction) {
    ++told;
    last = direction;
  }));
  EXPECT_TRUE(*await(video->changeBrightness(200)));
  EXPECT_TRUE(*await(video->changeContrast(90)));
  EXPECT_TRUE(*await(video->changeLightMode(1)));
  EXPECT_TRUE(*await(video->changeVolume(24, 70)));
  EXPECT_TRUE(*await(video->changeVolume(25, 30)));
  EXPECT_TRUE(*await(video->changeNightVision(2)));
  // Without a mode the call answers false, and the 2 set just before must still be read back from
  // the device further down.
  EXPECT_FALSE(*await(video->changeNightVision(std::nullopt)));
  EXPECT_TRUE(*await(video->fullColorTiming(21, 6)));
  EXPECT_TRUE(*await(video->changeResolution(VideoResolution::high)));
  EXPECT_TRUE(*await(video->changeShowTime(0)));
  EXPECT_TRUE(*await(video->changeDirection(VideoDirection::mirrorAndFlip)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return told == 2; }, 20000));  // resolution, then direction
  // A value the device refuses: false, the field kept.
  EXPECT_FALSE(*await(video->changeBrightness(300)));
  // The device turned down 300, so the field keeps the last accepted value. A field follows the
  // device's answer, not the value asked for.
  EXPECT_EQ(video->brightness, 200);
  // The same direction again sends nothing.
  const size_t controls = received("CTRL06", {"camera_control.cgi"}).size();
  EXPECT_TRUE(*await(video->changeDirection(VideoDirection::mirrorAndFlip)));
  EXPECT_EQ(received("CTRL06", {"camera_control.cgi"}).size(), controls);

  // These fields are wiped so that the values checked below can only come from the device. The two
  // volumes tell their channels apart: 24 was written with 70 and returns as involume, 25 with 30
  // as outvolume.
  video->brightness = video->contrast = 0;
  video->lightMode = video->involume = video->outvolume = std::nullopt;
  video->setDirection(VideoDirection::none);
  // Setting the direction by hand notifies as well. That call has to be counted before the read
  // starts, so that the fourth one can be put down to the read restoring mirrorAndFlip.
  ASSERT_TRUE(QTest::qWaitFor([&] { return told == 3; }, 20000));
  EXPECT_TRUE(*await(video->getCameraParams(std::chrono::seconds(0))));
  EXPECT_EQ(video->brightness, 200);
  EXPECT_EQ(video->contrast, 90);
  EXPECT_EQ(video->lightMode, 1);
  EXPECT_EQ(video->involume, 70);
  EXPECT_EQ(video->outvolume, 30);
  EXPECT_EQ(video->ircut, 2);
  EXPECT_EQ(video->full_color_mode, 2);
  EXPECT_EQ(video->full_color_start, 21);
  EXPECT_EQ(video->full_color_end, 6);
  EXPECT_EQ(video->humanBlackLightMode, 1);
  EXPECT_EQ(video->direction(), VideoDirection::mirrorAndFlip);
  ASSERT_TRUE(QTest::qWaitFor([&] { return told == 4; }, 20000));
  EXPECT_EQ(last, VideoDirection::mirrorAndFlip);
  // Read again: the direction did not change, nobody is told.
  EXPECT_TRUE(*await(video->getCameraParams(std::chrono::seconds(0))));
  EXPECT_TRUE(*await(video->getDHTEnable()));
  EXPECT_TRUE(*await(video->getVideoDecodingMode()));
  // A short wait lets a late notification arrive; without it the count could be checked too soon
  // to notice one.
  QTest::qWait(50);
  EXPECT_EQ(told, 4);
  EXPECT_FALSE(received("CTRL06", {"trans_cmd_string.cgi?cmd=2105&command=1&mark=112233445566_1234&"}).empty());
}

TEST_F(ControlSimTest, APictureReadThatTimesOutStillStartsTheMinimumAge) {
  auto device = connected("CTRL07");
  VideoCommand* video = device->layer<VideoCommand>();
  core::FakeClock clock(QDateTime::currentDateTime());
  core::ScopedClock installed(clock);
  // The task is held and not awaited, because the camera never replies and the test needs the read
  // to stay open while it tries a second one.
  auto reading = video->getCameraParams(std::chrono::seconds(2));
  ASSERT_EQ(receivedAtLeast("CTRL07", {"get_camera_params.cgi"}, 1).size(), 1u);
  // While it waits a second read goes nowhere.
  EXPECT_FALSE(*await(video->getCameraParams(std::chrono::seconds(0))));
  // The limit of 8 clock seconds stays below the ten-second minimum age used next, so that age
  // can't have run out by the time the timed-out read returns.
  EXPECT_EQ(advancedUntilDone(clock, std::move(reading), 8), false);
  // The flag has to be cleared after a timeout as well, or each later read would be turned away as
  // if one were still running.
  EXPECT_FALSE(video->_isCameraParamsLoading);
  // The failed read counts as the latest one, so this call answers false without sending and the
  // device's count stays at 1. After ten more seconds of the clock the next read goes out and
  // makes it 2.
  EXPECT_FALSE(*await(video->getCameraParams(std::chrono::seconds(10))));
  EXPECT_EQ(received("CTRL07", {"get_camera_params.cgi"}).size(), 1u);
  clock.advance(std::chrono::seconds(10));
  EXPECT_EQ(advancedUntilDone(clock, video->getCameraParams(std::chrono::seconds(10)), 8), false);
  EXPECT_EQ(received("CTRL07", {"get_camera_params.cgi"}).size(), 2u);

  // An NVR's stream stop is its JSON command.
  auto recorder = session("NVRC1", "pw");
  ASSERT_EQ(connect(*recorder), S::connected);
  EXPECT_TRUE(*await(recorder->layer<VideoCommand>()->stopStream(true)));
  EXPECT_FALSE(commandsWith("NVRC1", "live_stop", 20000).empty());
  // Checked only after live_stop has arrived; before that, an empty result would prove nothing.
  EXPECT_TRUE(commandsWith("NVRC1", "livestream.cgi").empty());
}

TEST_F(ControlSimTest, PowerCheckIntervalsAndWorkModesRoundTrip) {
  auto device = connected("CTRL08");
  auto* power = featureOf<PowerCommand>(*device);
  auto* check = featureOf<CheckIntervalCommand>(*device);
  auto* work = featureOf<WorkModeV2Command>(*device);
  auto* powerOff = featureOf<ContinuePowerSwitchCommand>(*device);
  ASSERT_TRUE(power && check && work && powerOff);

  EXPECT_TRUE(*await(power->controlPower(PowerMode::low, 0)));
  EXPECT_EQ(power->powerMode, PowerMode::low);
  // The device refuses very low and echoes the level it keeps.
  EXPECT_TRUE(*await(power->controlPower(PowerMode::veryLow, 1)));
  // The call answered true although the level was refused, so the result says that the device
  // replied, not that it obeyed. powerMode takes the level from the reply, and callers must look
  // there.
  EXPECT_EQ(power->powerMode, PowerMode::low);
  // The mode is cleared so that the next read has to fill it from the device.
  power->powerMode.reset();
  EXPECT_TRUE(*await(power->getPowerMode()));
  EXPECT_EQ(power->powerMode, PowerMode::low);
  EXPECT_EQ(power->AOVModeEnable, 1);
  EXPECT_EQ(power->chargingNoSleep, "0");

  EXPECT_TRUE(*await(power->setSmartElectricitySleep(1, 40)));
  EXPECT_TRUE(*await(power->getSmartElectricitySleep()));
  EXPECT_EQ(power->electricitySleepSwitch, true);
  EXPECT_TRUE(*await(power->getAOVModeDuration()));
  EXPECT_EQ(power->aov_duration, 5);
  EXPECT_TRUE(*await(power->setAOVModeDuration(12)));
  EXPECT_TRUE(*await(power->getAOVModeDuration()));
  EXPECT_EQ(power->aov_duration, 12);
  EXPECT_TRUE(*await(power->getOutPlanMode()));
  EXPECT_EQ(power->out_plan_mode, 1);
  EXPECT_TRUE(*await(power->setOutPlanWakeInterval(30)));
  EXPECT_TRUE(*await(power->getOutPlanWakeInterval()));
  EXPECT_EQ(power->out_plan_wake_interval, 30);
  // An interval of 0 is turned down, and the call answers false.
  EXPECT_FALSE(*await(power->setOutPlanWakeInterval(0)));

  EXPECT_TRUE(*await(check->setSleepCheckInterval(1, 2, 30)));
  EXPECT_TRUE(*await(check->setLingerCheckInterval(1, 2)));
  EXPECT_TRUE(*await(check->setSleepCheckIntervalV2(20)));
  // One read fills the values of all three setters above: 30 for sleep, 15 for linger (sent for
  // the choice 2), and 20 for both trigger intervals.
  EXPECT_TRUE(*await(check->getCheckInterval()));
  EXPECT_EQ(check->sleepCheckIntervalSwitch, true);
  EXPECT_EQ(check->sleepCheckIntervalDuration, 30);
  EXPECT_EQ(check->lingerCheckIntervalSwitch, true);
  EXPECT_EQ(check->lingerCheckIntervalDuration, 15);
  EXPECT_EQ(check->triggerInterval, 20);
  EXPECT_EQ(check->triggerIntervalLow, 20);
  EXPECT_TRUE(*await(check->setCheckIntervalV3(45)));
  EXPECT_FALSE(*await(check->setCheckIntervalV3(61)));  // beyond the device's maximum
  EXPECT_TRUE(*await(check->getCheckIntervalV3()));
  // The 45 is still there after 61 was refused, and the maximum of 60 comes from the same reply,
  // so the refused value was one step too high.
  EXPECT_EQ(check->triggerInterval, 45);
  EXPECT_TRUE(check->supportSliderAdjustment);
  EXPECT_EQ(check->sliderSpacing, 5);
  EXPECT_EQ(check->triggerIntervalMax, 60);

  EXPECT_TRUE(*await(work->getSupportMode()));
  // The modes are bits: 1 + 8 + 16 = 25. The sleep bit, 32, isn't part of the sum, which is why
  // mode 6 is refused below.
  EXPECT_EQ(work->supportMode, 25);  // ECO 0x01, constant power 0x08, AOV 0x10
  EXPECT_EQ(work->supportWorkModePlan, 1);
  EXPECT_EQ(work->ecoToSleepBattery, 20);
  EXPECT_TRUE(*await(work->controlWorkMode(2)));
  EXPECT_FALSE(*await(work->controlWorkMode(6)));  // sleep, 0x20: not among the supported modes
  EXPECT_TRUE(*await(work->getSupportMode()));
  // Read back after the refusal, the current mode is still the 2 accepted before it.
  EXPECT_EQ(work->currWorkMode, 2);

  EXPECT_TRUE(*await(powerOff->getContinuePowerSwitch()));
  EXPECT_EQ(powerOff->continuePowerSwitch, 0);
}

TEST_F(ControlSimTest, CruiseLinePlansAndPrivacyRoundTrip) {
  auto device = connected("CTRL09");
  auto* motor = featureOf<MotorCommand>(*device);
  auto* cruise = featureOf<PresetCruiseCommand>(*device);
  auto* privacy = featureOf<PrivacyPositionCommand>(*device);
  ASSERT_TRUE(motor && cruise && privacy);

  // The two positions are stored first because the cruise line below names presets 1 and 3.
  EXPECT_TRUE(*await(motor->setPresetLocation(1)));
  EXPECT_TRUE(*await(motor->setPresetLocation(3)));
  // The first number of an entry is the preset and the third its stop time: the second entry, {3,
  // 6, 20}, is read back as preset2_num 3 and preset2_stoptime 20. The 2 in those keys is the
  // place in the line, not the preset's number.
  EXPECT_TRUE(*await(cruise->setPresetCruiseLine({{1, 5, 10}, {3, 6, 20}})));
  EXPECT_TRUE(*await(cruise->getPresetCruiseLine()));
  EXPECT_EQ(cruise->sumPreset, 2);
  ASSERT_TRUE(cruise->presetCruiseLineData);
  EXPECT_EQ(cruise->presetCruiseLineData->value("preset2_num"), "3");
  EXPECT_EQ(cruise->presetCruiseLineData->value("preset2_stoptime"), "20");
  EXPECT_TRUE(*await(cruise->getPresetCruiseLinePoints()));
  ASSERT_TRUE(cruise->presetCruiseLinePointsData);
  EXPECT_EQ(cruise->presetCruiseLinePointsData->value("preset1"), "1");
  // The line has two entries, so its third place reads -1, even though one of the entries is
  // preset number 3.
  EXPECT_EQ(cruise->presetCruiseLinePointsData->value("preset3"), "-1");
  // A line the device refuses keeps the stored one.
  EXPECT_FALSE(*await(cruise->setPresetCruiseLine({{9, 5, 10}})));
  EXPECT_TRUE(*await(cruise->getPresetCruiseLine()));
  // Two entries are read back after the refused line of one, so a refusal leaves no partly written
  // line behind.
  EXPECT_EQ(cruise->sumPreset, 2);
  EXPECT_TRUE(*await(cruise->setPresetCruisePlan(plan(21))));
  EXPECT_TRUE(*await(cruise->getPresetCruisePlan()));
  ASSERT_TRUE(cruise->presetCruisePlanData);
  EXPECT_EQ(cruise->presetCruisePlanEnable, 0);
  EXPECT_EQ(cruise->presetCruisePlanData->value("preset_cruise_plan1"), "3");
  EXPECT_EQ(cruise->presetCruisePlanData->value("preset_cruise_plan21"), "-1");

  EXPECT_TRUE(*await(privacy->controlPrivacyPosStatus(true)));
  std::vector<int> privacyPlan = plan(21);
  // The last word gets a value of its own, so that index 20 can be checked as privacy_plan21; a
  // shift by one would leave -1 there.
  privacyPlan[20] = 1439;
  EXPECT_TRUE(*await(privacy->setPrivacyPlan(1, privacyPlan)));
  EXPECT_TRUE(*await(privacy->getPrivacyPlan()));
  ASSERT_TRUE(privacy->privacyPlanData);
  EXPECT_EQ(privacy->privacyPlanData->value("privacy_plan_enable"), "1");
  EXPECT_EQ(privacy->privacyPlanData->value("privacy_plan21"), "1439");
  // The exact count shows that storing and reading the plan didn't send the switch-on command a
  // second time.
  EXPECT_EQ(received("CTRL09", {"trans_cmd_string.cgi?cmd=2013&command=1&posturn=1&"}).size(), 1u);
}

TEST_F(ControlSimTest, FeederAiCompanionAndBabyCareValues) {
  // The preference has to be set before the connection, since the commands are created while
  // connecting and the fixture's status for this device says nothing about baby care.
  ASSERT_TRUE(stores::Preferences::instance().set(stores::keys::supportBabyCare, "CTRL10", std::optional<bool>(true)));
  auto device = connected("CTRL10");
  FeederCommand* feeder = device->layer<FeederCommand>();
  EXPECT_TRUE(*await(feeder->getFeederParam()));
  // dnd_num says 3, but number 1 has no fields at all and is left out. The remaining plans keep
  // their own numbers as ids, "0" and "2", so an id is not an index into this list. A field
  // missing from a plan becomes an empty text.
  ASSERT_EQ(feeder->feederDndPlans.size(), 2u);
  EXPECT_EQ(feeder->feederDndPlans[0], (FeederDndPlan{"0", "1,2,3", ""}));
  EXPECT_EQ(feeder->feederDndPlans[1], (FeederDndPlan{"2", "", "1"}));
  EXPECT_EQ(feeder->feederChildLockStatus, 1);
  EXPECT_FALSE(feeder->feederLedStatus);  // "on" is not a number
  auto& prefs = stores::Preferences::instance();
  EXPECT_EQ(prefs.get(stores::keys::feederDndPlans, "CTRL10"),
            R"([{"id":"0","days":"1,2,3","status":""},{"id":"2","days":"","status":"1"}])");
  EXPECT_EQ(prefs.get(stores::keys::feederChildLockStatus, "CTRL10"), 1);
  // The unreadable LED status is empty in the command object but stored as 0 in the preferences,
  // so the stored value alone doesn't tell an LED that is off from a status that couldn't be read.
  EXPECT_EQ(prefs.get(stores::keys::feederLedStatus, "CTRL10"), 0);

  // The call itself only says whether the read worked; the values it brings are looked up in the
  // preferences under the device's id.
  EXPECT_TRUE(*await(device->layer<DogActionCommand>()->getAiAgentModelType()));
  EXPECT_EQ(prefs.get(stores::keys::aiDeviceMode, "CTRL10"), 3);
  EXPECT_EQ(prefs.get(stores::keys::aiDeviceLanguage, "CTRL10"), 3);
  EXPECT_FALSE(received("CTRL10", {"trans_cmd_string.cgi?cmd=4148&action=0&"}).empty());

  auto* baby = featureOf<BabyCareCommand>(*device);
  ASSERT_TRUE(baby);
  EXPECT_TRUE(*await(baby->controlCryDetectData(1, 2, 60)));
  EXPECT_TRUE(*await(baby->controlNoiseDetectData(0, 1, 120)));
  // A switch value of 2 is refused, and so is a sensitivity of 3 in the next call. The noise
  // switch 0 and interval 120 read back below are those of the accepted call.
  EXPECT_FALSE(*await(baby->controlNoiseDetectData(2, 1, 120)));
  EXPECT_FALSE(*await(baby->controlNoiseDetectData(0, 3, 120)));  // sensitivity is 0 to 2
  EXPECT_TRUE(*await(baby->getCryDetectData()));
  EXPECT_TRUE(*await(baby->getNoiseDetectData()));
  // Cry and noise were given different switches and intervals, 1 and 60 against 0 and 120, so a
  // mix-up of the two sets would show.
  EXPECT_EQ(baby->cryDetectSwitchFlag, 1);
  EXPECT_EQ(baby->cryDetectSensitivity, 2);
  EXPECT_EQ(baby->cryDetectInterval, 60);
  EXPECT_EQ(baby->noiseDetectSwitchFlag, 0);
  EXPECT_EQ(baby->noiseDetectInterval, 120);
}

}  // namespace control_sim
}  // namespace device::connect_test
