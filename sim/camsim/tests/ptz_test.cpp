// Pan-tilt state: presets, the watch position, cruises and calibration as status
// reports them, for a camera's own commands and for the NVR's "ipc_ptz".
#include <thread>

#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using namespace std::chrono_literals;

// The calibration's length from the fixture's durations, the cruise's from the camera's
// own member (which wins over the durations' 60 s).
constexpr const char* kPtzFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw", "families": {"decoder_control.cgi": {"preset_cruise_visit_ms": 300}}},
  {"id": "NVR1", "kind": "nvr", "channels": [{}]}
], "durations": {"calibrationMs": 300, "presetCruiseVisitMs": 60000}})";

// SetUp starts the simulator anew before each test, so presets, motor positions and the log
// entries counted below begin from the fixture's state.
class PtzTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kPtzFixture); }

  std::string status(CommandClient& client) {
    client.sendCgi("get_status.cgi?");
    return replyText(client, 0x6001);
  }
};

// The first status must be read while the calibration and the cruise still run, within 300 ms of
// their start. Anything slow put between the commands and that read would make the test fail.
TEST_F(PtzTest, CameraKeepsPresetsWatchCruiseAndCalibration) {
  auto& client = connect("CAM1");
  // Preset n is stored by command 30 + 2n, so 30 stores preset 0 and 34 stores preset 2. Command
  // 62 forgets preset 0 and has to come after 30; that leaves a single preset for the cruise to
  // visit.
  for (const char* text : {"decoder_control.cgi?command=30&onestep=0&", "decoder_control.cgi?command=34&onestep=0&",
                           "decoder_control.cgi?command=62&onestep=0&", "decoder_control.cgi?command=28&onestep=0&",
                           "decoder_control.cgi?command=25&onestep=0&"})
    client.sendCgi(text);
  client.sendCgi("decoder_control.cgi?command=22&onestep=0&");
  EXPECT_EQ(valueOf(replyText(client, 0x6019), "result"), "0") << "also the 4x zoom's level 2";
  // The watch position is accepted although preset 2 is the only one stored at this point.
  client.sendCgi("set_sensor_preset.cgi?sensorid=255&presetid=1&");
  EXPECT_EQ(valueOf(replyText(client, 0x6002), "result"), "0");

  const std::string during = status(client);
  // Preset n is bit 15 - n: preset 2 gives 8192. Had preset 0 stayed, its bit 15 would add 32768
  // and the value would be 40960.
  EXPECT_EQ(valueOf(during, "preset_value"), std::to_string(1 << 13)) << "preset 2 stored, preset 0 forgotten";
  EXPECT_EQ(valueOf(during, "watch_preset"), "1");
  EXPECT_EQ(valueOf(during, "preset_cruise_status_h"), "1");
  EXPECT_EQ(valueOf(during, "preset_cruise_status"), "1");
  EXPECT_EQ(valueOf(during, "center_status"), "1");
  // 400 ms outlasts both the calibration and a tour of one 300 ms visit. If the durations' 60000
  // ms were used for the visit, the cruise would still be reported as running.
  std::this_thread::sleep_for(400ms);
  const std::string after = status(client);
  EXPECT_EQ(valueOf(after, "center_status"), "0") << "the calibration ends by itself";
  EXPECT_EQ(valueOf(after, "preset_cruise_status"), "0") << "one tour of the one stored preset";
  EXPECT_EQ(valueOf(after, "preset_cruise_status_h"), "1") << "an axis cruise runs until stopped";
}

TEST_F(PtzTest, NvrChannelCommandsChangeTheChannelCamera) {
  auto& client = connect("NVR1");
  // Channel cameras are found by the NVR's id and the channel number. The test reads this object
  // directly, so it sees the camera's state and not the NVR's account of it.
  const auto camera = simulator->fixture().find("NVR1_0");
  ASSERT_TRUE(camera);
  // Waiting for the reply also orders the test: the camera's state is read only after the command
  // was answered. A reply without "res" counts as -1 and fails the checks for 0.
  auto send = [&](int command, int param) {
    client.sendNvr(R"({"ipc_ptz":{"chn":0,"command":)" + std::to_string(command) + R"(,"param":)" +
                   std::to_string(param) + "}}");
    return nlohmann::json::parse(replyText(client, 0))["ipc_ptz"].value("res", -1);
  };
  // An unknown name gives an empty string, which matches neither "0" nor "1".
  auto statusOf = [&](const std::string& name) {
    for (const auto& [key, value] : camera->statusValues())
      if (key == name) return value;
    return std::string();
  };
  EXPECT_EQ(send(9, 1), 0);
  // The NVR counts presets from 1 and the camera from 0, so NVR preset 1 lands in slot 0, which is
  // bit 15.
  EXPECT_EQ(statusOf("preset_value"), std::to_string(1 << 15));
  EXPECT_EQ(send(12, 1), 0);
  // Unlike a stored preset, the watch position is reported with the number that was sent, not one
  // lower.
  EXPECT_EQ(statusOf("watch_preset"), "1");
  EXPECT_EQ(send(7, 2), 0);
  EXPECT_EQ(statusOf("preset_cruise_status_v"), "1");
  EXPECT_EQ(send(0, 0), 0);
  EXPECT_EQ(statusOf("preset_cruise_status_v"), "0");
  EXPECT_EQ(send(9, 6), -1) << "only presets 1 to 5";
}

class PtzMotorTest : public PtzTest {
 protected:
  // The "ptz" log entries of a device, waiting until there are `count`.
  std::vector<nlohmann::json> ptzEvents(const std::string& device, size_t count) {
    // The log is read whole on each round, so the list is emptied first or entries would be
    // counted twice. After about 5 s the last list is returned even if it is too short; callers
    // therefore assert the size before they index it.
    std::vector<nlohmann::json> found;
    for (int waited = 0; waited < 5000; waited += 20) {
      found.clear();
      for (const auto& entry : logEntries())
        if (entry.value("event", "") == "ptz" && entry.value("device", "") == device) found.push_back(entry);
      if (found.size() >= count) break;
      std::this_thread::sleep_for(20ms);
    }
    return found;
  }
};

// The counts given to ptzEvents are running totals: a move and its stop make 2, five refusals 7, a
// move, stop and store 10, and a move, stop and return 13. The indexes below depend on this order.
TEST_F(PtzMotorTest, MotorsKeepPositionSpeedLensAndPresets) {
  auto& client = connect("CAM1");
  client.sendCgi("decoder_control.cgi?command=6&onestep=0&curr_binocular=1&motor_speed=8&channel=1&");
  std::this_thread::sleep_for(300ms);
  client.sendCgi("decoder_control.cgi?command=7&onestep=0&channel=1&");
  auto events = ptzEvents("CAM1", 2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].value("motor", -1), 1);
  EXPECT_EQ(events[0].value("motion", ""), "right");
  EXPECT_EQ(events[0].value("speed", -1), 8);
  EXPECT_EQ(events[0].value("lens", -1), 1);
  EXPECT_EQ(events[0].value("pan", -1), 1800);
  EXPECT_EQ(events[1].value("motion", ""), "stopped");
  // At 80 steps a second, 300 ms brings pan from 1800 to about 1824. The upper limit of 1960
  // allows for a stop that arrives as late as two seconds after the start.
  EXPECT_GT(events[1].value("pan", 0), 1800) << "80 steps a second for about 0.3 s";
  EXPECT_LT(events[1].value("pan", 0), 1800 + 160);
  EXPECT_EQ(events[1].value("tilt", -1), 450);

  // A move with an argument the camera cannot take moves nothing.
  for (const char* bad : {"channel=3&", "channel=x&", "motor_speed=0&", "motor_speed=11&", "curr_binocular=2&"})
    client.sendCgi(std::string("decoder_control.cgi?command=4&onestep=0&") + bad);
  events = ptzEvents("CAM1", 7);
  ASSERT_EQ(events.size(), 7u);
  std::vector<std::string> refused;
  // Each refusal names the argument that was rejected, in sending order. Speeds 0 and 11 fall
  // outside the range, while 8 was accepted above.
  for (size_t i = 2; i < events.size(); ++i) refused.push_back(events[i].value("refused", ""));
  EXPECT_EQ(refused, (std::vector<std::string>{"channel", "channel", "motor_speed", "motor_speed", "curr_binocular"}));

  // Preset 1 keeps motor 0's position; going there brings it back, an unstored one does not.
  client.sendCgi("decoder_control.cgi?command=0&onestep=0&");
  std::this_thread::sleep_for(200ms);
  client.sendCgi("decoder_control.cgi?command=1&onestep=0&");
  // The store follows the stop, so the tilt logged with it is a resting position that the later
  // return can be compared with.
  client.sendCgi("decoder_control.cgi?command=32&onestep=0&");
  events = ptzEvents("CAM1", 10);
  ASSERT_EQ(events.size(), 10u);
  const int64_t tilt = events[9].value("tilt", int64_t{-1});
  EXPECT_LT(tilt, 450) << "moved up at the default speed";
  EXPECT_EQ(events[9].value("preset", -1), 1);
  client.sendCgi("decoder_control.cgi?command=4&onestep=0&");
  std::this_thread::sleep_for(200ms);
  client.sendCgi("decoder_control.cgi?command=5&onestep=0&");
  // Command 31 + 2n goes to preset n: 37 means preset 3 and 33 preset 1. The unstored one is sent
  // first, so an entry of its own would take index 12 and fail the preset check below.
  client.sendCgi("decoder_control.cgi?command=37&onestep=0&");  // preset 3: never stored
  client.sendCgi("decoder_control.cgi?command=33&onestep=0&");
  events = ptzEvents("CAM1", 13);
  ASSERT_EQ(events.size(), 13u);
  EXPECT_LT(events[11].value("pan", 1800), 1800);
  // Motor 0 had not panned when the preset was stored, so its pan is still the initial 1800; the
  // earlier move to the right was motor 1's.
  EXPECT_EQ(events[12].value("pan", -1), 1800);
  EXPECT_EQ(events[12].value("tilt", int64_t{-1}), tilt);
  EXPECT_EQ(events[12].value("preset", -1), 1);
}

TEST_F(PtzMotorTest, NvrChannelMovesAndPresetsOnTheChannelCamera) {
  auto& client = connect("NVR1");
  auto send = [&](int command, int param) {
    client.sendNvr(R"({"ipc_ptz":{"chn":0,"command":)" + std::to_string(command) + R"(,"param":)" +
                   std::to_string(param) + "}}");
    return nlohmann::json::parse(replyText(client, 0))["ipc_ptz"].value("res", -1);
  };
  EXPECT_EQ(send(9, 2), 0);  // preset 2 at the start
  // Move codes differ between the two command sets: 4 is right for the NVR but left for the
  // camera, where right is 6. The param of 0 leaves the speed at 5.
  EXPECT_EQ(send(4, 0), 0);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(send(0, 0), 0);
  EXPECT_EQ(send(10, 2), 0);
  // The refusal must not add a log entry, or the exact count of four below would fail.
  EXPECT_EQ(send(10, 4), -1) << "preset 4 was never stored";
  const auto events = ptzEvents("NVR1_0", 4);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].value("motion", ""), "right");
  EXPECT_EQ(events[1].value("speed", -1), 5);
  EXPECT_GT(events[2].value("pan", 0), 1800);
  EXPECT_EQ(events[3].value("pan", -1), 1800);
  EXPECT_EQ(events[3].value("preset", -1), 1) << "the NVR's preset 2 is the camera's slot 1";
}

}  // namespace
}  // namespace camsim::test
