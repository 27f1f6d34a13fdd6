// Control commands: pushes to cameras and NVR channels, closing sessions, wake states.
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using nlohmann::ordered_json;

// The NVR's one channel has no id of its own here; the push test addresses it as NVR1_0, the NVR's
// id with the channel number.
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
  // 29184 is 0x7200, the id both clients wait for below. The "seq" member does not concern the
  // camera; it comes back in the log entry, where it identifies this command.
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
  // The client holds a session with the NVR only, so the push arrives as a JSON message with id 0.
  // The reply id moves into "cmd", the channel number into "chn" and the text into "data".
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
  // An empty result alone could also mean that the time ran out, so the read answer is checked to
  // show that the far side closed the session.
  EXPECT_FALSE(client.next(2000));
  EXPECT_EQ(client.lastReadAnswer(), P2P_ERR_SESSION_CLOSED_REMOTE);

  ASSERT_TRUE(simulator->control(ordered_json::parse(R"({"cmd":"set_wake_state","device":"BAT1","state":"sleep"})"),
                                 nullptr));
  // A sleeping device refuses a connection as offline, but a query for it still succeeds and
  // reports the sleep state.
  CommandClient asleep(simulator->initString(), "BAT1");
  EXPECT_EQ(asleep.connectAnswer(), P2P_ERR_DEVICE_OFFLINE);
  p2p_device_info info{};
  ASSERT_EQ(p2p_query_device("BAT1", simulator->initString().c_str(), 1000, &info), P2P_OK);
  EXPECT_EQ(info.wake_state, P2P_WAKE_SLEEP);

  std::string error;
  EXPECT_FALSE(simulator->control(ordered_json::parse(R"({"cmd":"explode","device":"CAM1"})"), &error));
  EXPECT_NE(error.find("unknown control command"), std::string::npos);
  // A known command for a device that does not exist fails as well.
  EXPECT_FALSE(simulator->control(ordered_json::parse(R"({"cmd":"push","device":"NOPE"})"), &error));
}

// Lines that are not commands, or whose members have the wrong kind, are refused with
// a message in the log, and camsim goes on.
TEST_F(ControlTest, BadLinesAreRefusedAndCamsimGoesOn) {
  auto& client = connect("CAM1");
  struct Case {
    std::string line;
    const char* error;
  };
  // Each case pairs a line with a part of the message it must cause. The reply id has to be a
  // whole number that fits 32 bits: -1, 1.5 and 4294967296 (2^32) are refused. The deeply nested
  // line is valid JSON, so it gets a message of its own, unlike "not json".
  const Case cases[] = {
      {R"({"cmd":"push","device":5})", "\"device\" must be a text"},
      {R"({"cmd":5,"device":"CAM1"})", "\"cmd\" must be a text"},
      {R"({"device":"CAM1"})", "\"cmd\" text"},
      {R"({"cmd":"push","device":"CAM1","reply_id":-1})", "\"reply_id\" must be"},
      {R"({"cmd":"push","device":"CAM1","reply_id":4294967296})", "\"reply_id\" must be"},
      {R"({"cmd":"push","device":"CAM1","reply_id":1.5})", "\"reply_id\" must be"},
      {R"({"cmd":"push","device":"CAM1","text":["a"]})", "\"text\" must be a text"},
      {R"({"cmd":"push","device":"CAM1","fragment":"yes"})", "\"fragment\" must be true or false"},
      {R"({"cmd":"push","device":"CAM1","values":[1]})", "\"values\" must be an object"},
      {R"({"cmd":"set_wake_state","device":"BAT1","state":1})", "\"state\" must be a text"},
      {R"([{"cmd":"push"}])", "one JSON object"},
      {"not json", "one JSON object"},
      {R"({"cmd":"push","device":"CAM1","json":)" + std::string(20000, '[') + std::string(20000, ']') + "}",
       "nested too deep"},
  };
  // These go in as raw text through controlLine, so parsing is tested too. Only the first 80
  // characters are printed on a failure, because the nested line is over 40,000 long.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(simulator->controlLine(c.line, &error)) << c.line.substr(0, 80);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.line.substr(0, 80) << ": " << error;
  }
  // Every refused line leaves exactly one failed control entry, even one that could not be parsed.
  // An entry without "ok" is not counted, as it defaults to true.
  const auto entries = logEntries();
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const auto& e) { return e.value("event", "") == "control" && !e.value("ok", true); }),
            static_cast<long>(std::size(cases)));

  std::string error;
  // 4294967295 is the largest id that fits, one below the refused case. The session opened before
  // the bad lines is still the one that receives it.
  ASSERT_TRUE(simulator->controlLine(R"({"cmd":"push","device":"CAM1","reply_id":4294967295,"text":"var a=1;"})",
                                     &error))
      << error;
  EXPECT_EQ(replyText(client, 4294967295u), "var a=1;");  // nothing of the bad lines went out
}

}  // namespace
}  // namespace camsim::test
