// CGI commands over the real P2P engine: status, parameters, set, the log, fixed and
// silent families, GBK replies and 0x711C fragments.
#include "simulator_fixture.h"
#include "sim/common/text_encoding.h"

namespace camsim::test {
namespace {

// The reply_id 24590 is 0x600E and replaces the 0x6002 that set_misc.cgi otherwise answers with,
// as REF1 shows. The parameters of LONG1 are long enough to need more than two fragments at its
// size of 64.
constexpr const char* kCameraFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw1",
   "status": {"alias": "front door", "sys_ver": "1.2.3", "support_low_power": 0},
   "params": {"tz": -28800, "alarm_audio": 1},
   "families": {
     "get_params.cgi": {},
     "set_misc.cgi": {"reply_id": 24590},
     "snapshot.cgi": {"silent": true},
     "trans_cmd_string.cgi": {"cmds": {"8000": {"category": 2}}}
   }},
  {"id": "GBK1", "encoding": "gbk", "status": {"alias": "客厅"}},
  {"id": "REF1", "status": {"osdenable": "1"},
   "families": {"set_misc.cgi": {"refuse": true}, "camera_control.cgi": {"refuse": true}}},
  {"id": "LONG1", "fragment_size": 64, "families": {"get_params.cgi": {"fragment": true}},
   "params": {"a": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "b": "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
              "c": "cccccccccccccccccccccccccccccccc", "d": "dddddddddddddddddddddddddddddddd"}}
]})";

class RoundTripTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kCameraFixture); }
};

TEST_F(RoundTripTest, StatusRepliesWithFixtureValuesInOrderAndIsLogged) {
  auto& client = connect("CAM1");
  client.sendCgi("get_status.cgi?");
  const auto text = replyText(client, 0x6001);
  // Strings are quoted and numbers are not. The whole text is compared because the order matters:
  // sorted by name, support_low_power would come before sys_ver.
  EXPECT_EQ(text, "var result=0;\r\nvar alias=\"front door\";\r\nvar sys_ver=\"1.2.3\";\r\nvar support_low_power=0;\r\n");

  const auto entries = logEntries();
  const auto command = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.value("kind", "") == "cgi"; });
  // This has to be an assertion that stops the test, since the iterator is dereferenced below.
  ASSERT_NE(command, entries.end());
  EXPECT_EQ((*command)["device"], "CAM1");
  // A command sent to a camera itself has channel -1; one routed through an NVR carries the
  // channel's number.
  EXPECT_EQ((*command)["channel"], -1);
  EXPECT_EQ((*command)["kind"], "cgi");
  EXPECT_EQ((*command)["command"], "get_status.cgi?");
  EXPECT_TRUE((*command)["time"].is_string());
}

TEST_F(RoundTripTest, SetChangesParametersAndAnswersWithItsReplyId) {
  auto& client = connect("CAM1");
  client.sendCgi("set_media.cgi?alarm_audio=0&motion_armed=1&");
  // This reply has the same id as the answer to get_params.cgi, so it is read here, before that
  // request is sent.
  EXPECT_EQ(valueOf(replyText(client, 0x6002), "result"), "0");
  client.sendCgi("set_misc.cgi?osdenable=1&");  // reply id from the fixture
  EXPECT_EQ(valueOf(replyText(client, 0x600E), "result"), "0");
  client.sendCgi("get_params.cgi?");
  const auto params = replyText(client, 0x6002);
  EXPECT_EQ(valueOf(params, "alarm_audio"), "0");
  // The fixture has no motion_armed: a set adds names that were not there, and leaves those it
  // does not mention, such as tz, as they were.
  EXPECT_EQ(valueOf(params, "motion_armed"), "1");
  EXPECT_EQ(valueOf(params, "tz"), "-28800");
}

TEST_F(RoundTripTest, FixedValuesAndSilentFamilies) {
  auto& client = connect("CAM1");
  client.sendCgi("snapshot.cgi?res=1&");  // silent: no reply at all
  client.sendCgi("trans_cmd_string.cgi?cmd=8000&command=0&");
  const auto text = replyText(client, 0x60D1);
  // The request's own cmd and command come back in the reply, while category is taken from the
  // fixture's entry for cmd 8000.
  EXPECT_NE(text.find("cmd=8000;"), std::string::npos);
  EXPECT_NE(text.find("command=0;"), std::string::npos);
  EXPECT_EQ(valueOf(text, "category"), "2");
  client.sendCgi("no_such_thing.cgi?");  // unknown: logged, not answered
  // A late answer to the silent snapshot would fail here too. The wait also gives the simulator
  // time to log the unknown command before the log is read.
  EXPECT_FALSE(client.next(200));
  const auto log = logText();
  EXPECT_NE(log.find("no_such_thing.cgi?"), std::string::npos);
  EXPECT_NE(log.find("snapshot.cgi?res=1&"), std::string::npos);
}

TEST_F(RoundTripTest, GbkDeviceAnswersInGbk) {
  auto& client = connect("GBK1");
  client.sendCgi("get_status.cgi?");
  const auto bytes = replyText(client, 0x6001);
  // 客厅 in GBK is BF CD CC FC.
  EXPECT_NE(bytes.find("\xBF\xCD\xCC\xFC"), std::string::npos);
  // The two characters take four bytes in GBK and six in UTF-8, so the byte search above fails on
  // an unconverted reply. Converting back then checks the rest of the text.
  EXPECT_EQ(sim::gbkToUtf8(bytes), "var result=0;\r\nvar alias=\"客厅\";\r\n");
}

TEST_F(RoundTripTest, LongReplyComesAsFragmentsTheAppCanJoin) {
  auto& client = connect("LONG1");
  client.sendCgi("get_params.cgi?");
  std::vector<std::string> fragments;
  // The number of fragments is not known beforehand, so reading goes on until no message comes
  // within the wait.
  while (auto message = client.next(500)) {
    EXPECT_EQ(message->id, p2p::wire::kReplyFragment);
    fragments.push_back(message->payload);
  }
  ASSERT_GT(fragments.size(), 2u);
  std::string joined = fragments.front();  // the app: fragment 1 whole, the others from byte 28
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    // Byte 16 holds the number of fragments and byte 20 the fragment's own number, counted from 1.
    // With four fragments, byte 16 is 4 in all of them and byte 20 runs from 1 to 4.
    EXPECT_EQ(static_cast<uint8_t>(fragments[i][16]), fragments.size());
    EXPECT_EQ(static_cast<uint8_t>(fragments[i][20]), i + 1);
    if (i > 0) joined += fragments[i].substr(28);
  }
  const auto head = p2p::wire::readFragmentHead(fragments.front());
  ASSERT_TRUE(head);
  EXPECT_EQ(head->replyId, 0x6002u);
  // The first fragment was joined with its 28-byte head, which is cut off only now. The total
  // length in the head counts the text alone, without any heads.
  const auto text = joined.substr(28);
  EXPECT_EQ(text.size(), head->totalLength);
  // The last parameter and the leading result are both checked, so a loss at either end of the
  // joined text shows.
  EXPECT_EQ(valueOf(text, "d"), "dddddddddddddddddddddddddddddddd");
  EXPECT_EQ(valueOf(text, "result"), "0");
}

// Param 14 sets ircut and param 33 sets night_vision_mode. With a shared value, ircut would read 2
// at the end instead of 1. The refused 3 must also leave the mode at the 2 set before it.
TEST_F(RoundTripTest, TheNightVisionModeIsKeptApartFromTheInfraredCut) {
  auto& client = connect("CAM1");
  client.sendCgi("camera_control.cgi?param=14&value=1&");
  EXPECT_EQ(valueOf(replyText(client, 0x6012), "result"), "0");
  client.sendCgi("camera_control.cgi?param=33&value=2&");
  EXPECT_EQ(valueOf(replyText(client, 0x6012), "result"), "0");
  client.sendCgi("camera_control.cgi?param=33&value=3&");
  EXPECT_EQ(valueOf(replyText(client, 0x6012), "result"), "-1") << "no such mode";
  client.sendCgi("get_camera_params.cgi?");
  const auto params = replyText(client, 0x6003);
  EXPECT_EQ(valueOf(params, "night_vision_mode"), "2");
  EXPECT_EQ(valueOf(params, "ircut"), "1");
}

// Refusal is set per family, so get_camera_params.cgi still answers and can show that neither
// change was kept.
TEST_F(RoundTripTest, ARefusingFamilyAnswersMinusOneAndKeepsNothing) {
  auto& client = connect("REF1");
  client.sendCgi("set_misc.cgi?osdenable=0&");
  EXPECT_EQ(valueOf(replyText(client, 0x6002), "result"), "-1");
  client.sendCgi("camera_control.cgi?param=5&value=3&");
  EXPECT_EQ(valueOf(replyText(client, 0x6012), "result"), "-1");
  client.sendCgi("get_camera_params.cgi?");
  const auto params = replyText(client, 0x6003);
  // The fixture gives no flip, so 0 is the value a camera starts with; osdenable comes from the
  // fixture's status.
  EXPECT_EQ(valueOf(params, "flip"), "0");
  EXPECT_EQ(valueOf(params, "osdenable"), "1");
}

}  // namespace
}  // namespace camsim::test
