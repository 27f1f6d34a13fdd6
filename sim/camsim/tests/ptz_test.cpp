// Pan-tilt state: presets, the watch position, cruises and calibration as status
// reports them, for a camera's own commands and for the NVR's "ipc_ptz".
#include <thread>

#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPtzFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw", "families": {"decoder_control.cgi": {"calibration_ms": 300, "preset_cruise_visit_ms": 300}}},
  {"id": "NVR1", "kind": "nvr", "channels": [{}]}
]})";

class PtzTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kPtzFixture); }

  std::string status(CommandClient& client) {
    client.sendCgi("get_status.cgi?");
    return replyText(client, 0x6001);
  }
};

TEST_F(PtzTest, CameraKeepsPresetsWatchCruiseAndCalibration) {
  auto& client = connect("CAM1");
  for (const char* text : {"decoder_control.cgi?command=30&onestep=0&", "decoder_control.cgi?command=34&onestep=0&",
                           "decoder_control.cgi?command=62&onestep=0&", "decoder_control.cgi?command=28&onestep=0&",
                           "decoder_control.cgi?command=25&onestep=0&"})
    client.sendCgi(text);
  client.sendCgi("decoder_control.cgi?command=22&onestep=0&");
  EXPECT_EQ(valueOf(replyText(client, 0x6019), "result"), "0") << "also the 4x zoom's level 2";
  client.sendCgi("set_sensor_preset.cgi?sensorid=255&presetid=1&");
  EXPECT_EQ(valueOf(replyText(client, 0x6002), "result"), "0");

  const std::string during = status(client);
  EXPECT_EQ(valueOf(during, "preset_value"), std::to_string(1 << 13)) << "preset 2 stored, preset 0 forgotten";
  EXPECT_EQ(valueOf(during, "watch_preset"), "1");
  EXPECT_EQ(valueOf(during, "preset_cruise_status_h"), "1");
  EXPECT_EQ(valueOf(during, "preset_cruise_status"), "1");
  EXPECT_EQ(valueOf(during, "center_status"), "1");
  std::this_thread::sleep_for(400ms);
  const std::string after = status(client);
  EXPECT_EQ(valueOf(after, "center_status"), "0") << "the calibration ends by itself";
  EXPECT_EQ(valueOf(after, "preset_cruise_status"), "0") << "one tour of the one stored preset";
  EXPECT_EQ(valueOf(after, "preset_cruise_status_h"), "1") << "an axis cruise runs until stopped";
}

TEST_F(PtzTest, NvrChannelCommandsChangeTheChannelCamera) {
  auto& client = connect("NVR1");
  const auto camera = simulator->fixture().find("NVR1_0");
  ASSERT_TRUE(camera);
  auto send = [&](int command, int param) {
    client.sendNvr(R"({"ipc_ptz":{"chn":0,"command":)" + std::to_string(command) + R"(,"param":)" +
                   std::to_string(param) + "}}");
    return nlohmann::json::parse(replyText(client, 0))["ipc_ptz"].value("res", -1);
  };
  auto statusOf = [&](const std::string& name) {
    for (const auto& [key, value] : camera->statusValues())
      if (key == name) return value;
    return std::string();
  };
  EXPECT_EQ(send(9, 1), 0);
  EXPECT_EQ(statusOf("preset_value"), std::to_string(1 << 15));
  EXPECT_EQ(send(12, 1), 0);
  EXPECT_EQ(statusOf("watch_preset"), "1");
  EXPECT_EQ(send(7, 2), 0);
  EXPECT_EQ(statusOf("preset_cruise_status_v"), "1");
  EXPECT_EQ(send(0, 0), 0);
  EXPECT_EQ(statusOf("preset_cruise_status_v"), "0");
  EXPECT_EQ(send(9, 6), -1) << "only presets 1 to 5";
}

}  // namespace
}  // namespace camsim::test
