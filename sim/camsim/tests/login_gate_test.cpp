// The login gate, the "trans_cmd_string.cgi" family, factory parameters and devices
// known by a virtual id.
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

// Each test sends commands to one session and checks both the replies and the log, because a
// command that is refused or unknown gets no reply and leaves only a log entry. Sessions opened
// with `false` start without a login, so the test sends its own; the others can send commands at
// once. Replies are picked by their message id and read as name and value pairs. What they hold
// comes partly from this fixture, so its values and the expected ones have to change together.
constexpr const char* kGateFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw1", "params": {"tz": 0},
   "factory": {"support_cloud_storage": 1, "support_low_power": 0},
   "families": {"trans_cmd_string.cgi": {"cmds": {"8000": {"category": 2, "audio_16k": 1},
                                                  "4121": {"ai_enable": 1}},
                                         "unsupported": [4121]}}},
  {"id": "TRANS1", "password": "pw", "families": {"login": {"reply_id": 24785, "keys": ["result"]}}},
  {"id": "REAL1", "password": "pw", "vuid": "VSTA123456ABCDE", "status": {"alias": "shed"}},
  {"id": "NVR1", "kind": "nvr", "password": "npw", "channels": [{}]}
]})";

class LoginGateTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kGateFixture); }

  // Keeps the order of the log, which the caller relies on when it picks entries by index.
  std::vector<nlohmann::json> refusedEntries() const {
    std::vector<nlohmann::json> out;
    for (const auto& entry : logEntries())
      if (entry.contains("refused")) out.push_back(entry);
    return out;
  }
};

TEST_F(LoginGateTest, NothingIsAnsweredBeforeALoginOrAfterARefusedOne) {
  auto& client = connect("CAM1", false);
  client.sendCgi("get_status.cgi?");
  client.sendNvr(R"({"heart":{}})");
  EXPECT_FALSE(client.next(300));

  client.sendLogin("admin", "wrong");
  // A refused login is itself answered, unlike the commands around it, which meet silence.
  EXPECT_EQ(valueOf(replyText(client, 0x6001), "result"), "-1");
  client.sendCgi("get_params.cgi?");
  EXPECT_FALSE(client.next(300));

  client.sendLogin("admin", "pw1");
  EXPECT_EQ(valueOf(replyText(client, 0x6001), "result"), "0");
  client.sendCgi("get_params.cgi?");
  EXPECT_EQ(valueOf(replyText(client, 0x6002), "tz"), "0");
  // A later refused login closes the gate again.
  client.sendLogin("admin", "wrong");
  EXPECT_EQ(valueOf(replyText(client, 0x6001), "result"), "-1");
  client.sendCgi("get_params.cgi?");
  EXPECT_FALSE(client.next(300));

  const auto refused = refusedEntries();
  // Two commands before any login and one after each of the two wrong logins. The get_params.cgi
  // sent while logged in adds none, and the NVR's envelope below comes after this count.
  ASSERT_EQ(refused.size(), 4u);
  EXPECT_EQ(refused[0]["command"], "get_status.cgi?");
  EXPECT_EQ(refused[0]["refused"], "not logged in");
  EXPECT_EQ(refused[1]["kind"], "nvr");

  // An NVR's channel envelope is gated by the NVR session's login.
  auto& nvr = connect("NVR1", false);
  nvr.sendNvr(R"({"ipc_trans":{"chn":0,"data":"get_status.cgi?"}})");
  EXPECT_FALSE(nvr.next(300));
}

TEST_F(LoginGateTest, LoginReplyCanBeA60D1HoldingOnlyTheVerdict) {
  auto& client = connect("TRANS1", false);
  client.sendLogin("admin", "pw");
  // The fixture's `reply_id` 24785 is 0x60D1, and its `keys` leave only `result`. The whole text
  // is compared, so one more value in the reply would fail.
  EXPECT_EQ(replyText(client, 0x60D1), "var result=0;\r\n");
}

TEST_F(LoginGateTest, TransCmdEchoesItsCmdAndRefusesWhatTheDeviceDoesNotKnow) {
  auto& client = connect("CAM1");
  // Each expected part may stand anywhere in the reply; their order is not checked.
  struct Case {
    const char* text;
    std::vector<const char*> expected;
  };
  const Case cases[] = {
      {"trans_cmd_string.cgi?cmd=8000&command=0&", {"cmd=8000;", "command=0;", "result=0;", "category=2;"}},
      {"trans_cmd_string.cgi?cmd=4121&action=3&", {"cmd=4121;", "action=3;", "result=-1;"}},  // unsupported
      {"trans_cmd_string.cgi?cmd=9999&command=2&", {"cmd=9999;", "command=2;", "result=-1;"}},  // unknown
      {"trans_cmd_string.cgi?cmd=4102&command=1&ctrl=1&", {"cmd=4102;", "command=1;", "result=0;"}},
  };
  // 4121 has values of its own in the fixture but is also listed as unsupported, and the refusal
  // wins. 4102 is not in the fixture and still succeeds, while 9999 is refused.
  for (const auto& c : cases) {
    client.sendCgi(c.text);
    const auto reply = replyText(client, 0x60D1);
    for (const char* part : c.expected) EXPECT_NE(reply.find(part), std::string::npos) << c.text << ": " << reply;
  }
  // The boot-sound switch shows in the parameters.
  client.sendCgi("get_params.cgi?");
  // Set by `ctrl=1` of the last case in the table, so this check depends on that case having run.
  EXPECT_EQ(valueOf(replyText(client, 0x6002), "disable_audio"), "1");

  client.sendCgi("get_factory_param.cgi?");
  const auto factory = replyText(client, 0x6009);
  EXPECT_EQ(valueOf(factory, "support_cloud_storage"), "1");
  EXPECT_EQ(valueOf(factory, "result"), "0");

  client.sendCgi("no_such.cgi?");
  EXPECT_FALSE(client.next(200));
  // An unhandled command is logged without its question mark, whereas the refused entries keep the
  // text as it was sent.
  const auto entries = logEntries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) {
    return e.value("event", "") == "unhandled" && e.value("command", "") == "no_such.cgi";
  }));
}

TEST_F(LoginGateTest, VirtualIdDeviceChecksItsVuidAndNamesIt) {
  auto& client = connect("REAL1");
  client.sendCgi("get_status.cgi?vuid=VSTA123456ABCDE&");
  const auto status = replyText(client, 0x6001);
  EXPECT_EQ(valueOf(status, "result"), "0");
  // The session was opened as REAL1, yet the reply names the virtual id. A device without a `vuid`
  // gives its own id here.
  EXPECT_EQ(valueOf(status, "realdeviceid"), "VSTA123456ABCDE");
  EXPECT_EQ(valueOf(status, "support_vuid"), "1");
  EXPECT_EQ(valueOf(status, "alias"), "shed");
  client.sendCgi("get_status.cgi?vuid=VSTA000000OTHER&");
  // A wrong virtual id is answered with a refusal, although the session is logged in and stays
  // silent for nothing else here.
  EXPECT_EQ(valueOf(replyText(client, 0x6001), "result"), "-1");
}

}  // namespace
}  // namespace camsim::test
