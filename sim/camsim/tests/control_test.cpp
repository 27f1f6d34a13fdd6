// Control commands: pushes to cameras and NVR channels, closing sessions, wake states.
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using nlohmann::ordered_json;

constexpr const char* kControlFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw"},
  {"id": "BAT1", "kind": "battery", "password": "pw"},
  {"id": "NVR1", "kind": "nvr", "channels": [{}]}
]})";

class ControlTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kControlFixture); }
};

TEST_F(ControlTest, PushReachesEveryOpenSession) {
  auto& first = connect("CAM1");
  auto& second = connect("CAM1");
  ASSERT_TRUE(simulator->control(
      ordered_json::parse(R"({"cmd":"push","device":"CAM1","reply_id":29184,"values":{"alarm_type":1},"seq":3})"),
      nullptr));
  for (auto* client : {&first, &second}) EXPECT_EQ(valueOf(replyText(*client, 0x7200), "alarm_type"), "1");
  const auto entries = logEntries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) {
    return e.value("event", "") == "control" && e.value("seq", 0) == 3 && e.value("ok", false);
  }));
}

TEST_F(ControlTest, PushToAChannelCameraComesThroughItsNvr) {
  auto& client = connect("NVR1");
  ASSERT_TRUE(simulator->control(
      ordered_json::parse(R"({"cmd":"push","device":"NVR1_0","reply_id":24785,"text":"var result=0;"})"), nullptr));
  const auto reply = nlohmann::json::parse(replyText(client, 0));
  EXPECT_EQ(reply["ipc_trans"]["cmd"], 24785);
  EXPECT_EQ(reply["ipc_trans"]["chn"], 0);
  EXPECT_EQ(reply["ipc_trans"]["data"], "var result=0;");
}

TEST_F(ControlTest, CloseSessionsAndWakeStates) {
  auto& client = connect("CAM1");
  ASSERT_TRUE(simulator->control(ordered_json::parse(R"({"cmd":"close_sessions","device":"CAM1"})"), nullptr));
  EXPECT_FALSE(client.next(2000));
  EXPECT_EQ(client.lastReadAnswer(), P2P_ERR_SESSION_CLOSED_REMOTE);

  ASSERT_TRUE(simulator->control(ordered_json::parse(R"({"cmd":"set_wake_state","device":"BAT1","state":"sleep"})"),
                                 nullptr));
  CommandClient asleep(simulator->initString(), "BAT1");
  EXPECT_EQ(asleep.connectAnswer(), P2P_ERR_DEVICE_OFFLINE);
  p2p_device_info info{};
  ASSERT_EQ(p2p_query_device("BAT1", simulator->initString().c_str(), 1000, &info), P2P_OK);
  EXPECT_EQ(info.wake_state, P2P_WAKE_SLEEP);

  std::string error;
  EXPECT_FALSE(simulator->control(ordered_json::parse(R"({"cmd":"explode","device":"CAM1"})"), &error));
  EXPECT_NE(error.find("unknown control command"), std::string::npos);
  EXPECT_FALSE(simulator->control(ordered_json::parse(R"({"cmd":"push","device":"NOPE"})"), &error));
}

}  // namespace
}  // namespace camsim::test
