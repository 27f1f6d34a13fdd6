// NVR JSON commands: the channel envelope routed to channel cameras, the heartbeat,
// the channel list and fixture replies.
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using nlohmann::json;

constexpr const char* kNvrFixture = R"({"devices": [
  {"id": "NVR1", "kind": "nvr", "password": "npw",
   "nvr_replies": {"devinfo": {"soft_ver": "2.0", "support_timeset": 1}},
   "channels": [
     {"status": {"alias": "gate"}},
     {"status": {"alias": "yard"}, "wake_state": "sleep", "params": {"tz": 0}, "heart": {"nettype": 2}}
   ]},
  {"id": "NVR3", "kind": "nvr", "password": "npw", "channels": [{"status": {"alias": "gate"}}],
   "uplink": {"nettype": 1, "signal": 70, "wifiname": "shop"}},
  {"id": "NVR2", "kind": "nvr", "password": "npw", "channels": [{"status": {"alias": "gate"}}],
   "families": {"nvr:led_setstatus": {"refuse": true}}},
  {"id": "NVR4", "kind": "nvr", "password": "npw", "channels": [{"status": {"alias": "gate"}}, {"chn": 2, "status": {"alias": "door"}}],
   "waiting_cameras": [{"status": {"alias": "porch"}}, {"id": "CAMW", "status": {"alias": "shed"}}]}
]})";

class NvrTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kNvrFixture); }

  json nextJson(CommandClient& client) {
    const auto text = replyText(client, 0);
    return json::parse(text, nullptr, false);
  }
};

TEST_F(NvrTest, EnvelopeReachesTheChannelCameraAndComesBackWrapped) {
  auto& client = connect("NVR1");
  client.sendNvr(R"({"ipc_trans":{"chn":1,"data":"get_status.cgi?"}})");
  const auto reply = nextJson(client);
  ASSERT_TRUE(reply.contains("ipc_trans")) << reply.dump();
  EXPECT_EQ(reply["ipc_trans"]["cmd"], 0x6001);
  EXPECT_EQ(reply["ipc_trans"]["chn"], 1);
  EXPECT_EQ(valueOf(reply["ipc_trans"]["data"].get<std::string>(), "alias"), "yard");
  // The members come in the order the app reads them.
  client.sendNvr(R"({"ipc_trans":{"chn":0,"data":"get_params.cgi?"}})");
  EXPECT_TRUE(replyText(client, 0).starts_with(R"({"ipc_trans":{"cmd":24578,"chn":0,"data":")"));

  const auto entries = logEntries();
  const bool routed = std::any_of(entries.begin(), entries.end(), [](const json& e) {
    return e.value("device", "") == "NVR1_1" && e.value("channel", 0) == 1 && e.value("command", "") == "get_status.cgi?";
  });
  EXPECT_TRUE(routed);
}

TEST_F(NvrTest, UnknownChannelIsNotAnsweredButTheSessionGoesOn) {
  auto& client = connect("NVR1");
  client.sendNvr(R"({"ipc_trans":{"chn":7,"data":"get_status.cgi?"}})");
  client.sendNvr("not json");
  client.sendNvr(R"({"devinfo":"{}"})");
  const auto reply = nextJson(client);
  EXPECT_EQ(reply["devinfo"]["soft_ver"], "2.0");
  EXPECT_EQ(reply["devinfo"]["support_timeset"], 1);
}

// Commands a hostile client may send: nesting far beyond the cap and channel numbers
// that do not fit. None is answered, none ends the session, and the deep one is
// logged without being parsed.
TEST_F(NvrTest, HostileCommandsAreRefusedAndTheSessionGoesOn) {
  auto& client = connect("NVR1");
  client.sendNvr(std::string(20000, '[') + std::string(20000, ']'));
  std::string deepObject;
  for (int i = 0; i < 20000; ++i) deepObject += R"({"a":)";
  client.sendNvr(deepObject + "1" + std::string(20000, '}'));
  for (const char* channel : {"4294967297", "-4294967295", "18446744073709551615", "1.0", "-1", "256", "\"1\""})
    client.sendNvr(std::string(R"({"ipc_trans":{"chn":)") + channel + R"(,"data":"get_status.cgi?"}})");
  client.sendNvr(R"({"devinfo":{}})");
  const auto reply = nextJson(client);  // the first answer is the last command's
  EXPECT_EQ(reply["devinfo"]["soft_ver"], "2.0") << reply.dump();

  const auto entries = logEntries();
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const json& e) { return e.value("command", "") == "nested too deep"; }),
            2);
  EXPECT_FALSE(std::any_of(entries.begin(), entries.end(),
                           [](const json& e) { return e.value("device", "").starts_with("NVR1_"); }));
}

TEST_F(NvrTest, HeartbeatAndChannelList) {
  auto& client = connect("NVR1");
  client.sendNvr(R"({"heart":{"timezone":1200,"systime":1700000000}})");
  const auto heart = nextJson(client);
  EXPECT_EQ(heart["heart"]["timezone"], -28800);  // UTC+8 told as code 1200
  EXPECT_EQ(heart["heart"]["chninfo"]["0"]["addstate"], 1);
  EXPECT_EQ(heart["heart"]["chninfo"]["1"]["addstate"], 3);  // asleep
  // A channel reports its own network: wired with full signal unless its entry says.
  EXPECT_EQ(heart["heart"]["chninfo"]["0"]["nettype"], 0);
  EXPECT_EQ(heart["heart"]["chninfo"]["0"]["signal"], 100);
  EXPECT_EQ(heart["heart"]["chninfo"]["1"]["nettype"], 2);
  EXPECT_FALSE(heart["heart"]["chninfo"]["1"].contains("signal"));

  client.sendNvr(R"({"list": {}})");
  const auto list = nextJson(client);
  EXPECT_EQ(list["list"]["chninfo"]["0"]["vuid"], "NVR1_0");
  EXPECT_EQ(list["list"]["chninfo"]["1"]["name"], "yard");
}

// The uplink the fixture gives is in every heart; a Wi-Fi joined by "wifi_setconf" is
// answered, told at once in a heart and named in every heart after it.
TEST_F(NvrTest, TheHeartReportsTheUplinkAndAJoinMovesIt) {
  auto& client = connect("NVR3");
  client.sendNvr(R"({"heart":{}})");
  auto heart = nextJson(client)["heart"];
  EXPECT_EQ(heart["nettype"], 1);
  EXPECT_EQ(heart["signal"], 70);
  EXPECT_EQ(heart["wifiname"], "shop");
  client.sendNvr(R"({"wifi_setconf":{"ssid":"back","psw":"back-key-1","mac":"aa:bb"}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"wifi_setconf":{"res":0}})"));
  EXPECT_EQ(nextJson(client)["heart"]["wifiname"], "back");
  client.sendNvr(R"({"heart":{}})");
  heart = nextJson(client)["heart"];
  EXPECT_EQ(heart["wifiname"], "back");
  EXPECT_EQ(heart["nettype"], 1);
  client.sendNvr(R"({"wifi_setconf":{"ssid":"back"}})");
  EXPECT_EQ(nextJson(client)["wifi_setconf"]["res"], -1) << "no key and no MAC: unreadable";
}

// A refusing NVR command answers its own "res" -1 and keeps nothing; the others go on.
TEST_F(NvrTest, ARefusingNvrCommandAnswersItsResMinusOneAndKeepsNothing) {
  auto& client = connect("NVR2");
  client.sendNvr(R"({"led_setstatus":{"enable":0}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"led_setstatus":{"res":-1}})"));
  client.sendNvr(R"({"led_getstatus":{}})");
  EXPECT_EQ(nextJson(client)["led_getstatus"]["enable"], 1) << "the light is as it was";
  client.sendNvr(R"({"dev_autoadd":{"start":1}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"dev_autoadd":{"res":0}})"));
}

// Waiting cameras take the free channels (1, then 3) one by one while the automatic
// adding is on: each start that finds it on lets the next one join, told in a heart;
// until then the NVR neither lists nor reaches them. A removed channel leaves the list.
TEST_F(NvrTest, WaitingCamerasJoinOneByOneWhileTheAutomaticAddingIsOn) {
  auto& client = connect("NVR4");
  const auto listed = [&] {
    client.sendNvr(R"({"list": {}})");
    json reply = nextJson(client);
    json names = json::object();
    for (const auto& [chn, info] : reply["list"]["chninfo"].items()) names[chn] = info["name"];
    return names;
  };
  EXPECT_EQ(listed(), json::parse(R"({"0": "gate", "2": "door"})"));
  client.sendNvr(R"({"ipc_trans":{"chn":1,"data":"get_status.cgi?"}})");
  client.sendNvr(R"({"dev_autoadd":{"start":1}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"dev_autoadd":{"res":0}})")) << "the waiting camera did not answer";
  EXPECT_EQ(listed().size(), 2u) << "switching the adding on takes no one yet";

  client.sendNvr(R"({"dev_autoadd":{"start":1}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"dev_autoadd":{"res":0}})"));
  EXPECT_EQ(nextJson(client)["heart"]["chninfo"]["1"]["addstate"], 1);
  EXPECT_EQ(listed(), json::parse(R"({"0": "gate", "1": "porch", "2": "door"})"));

  client.sendNvr(R"({"dev_autoadd":{"start":0}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"dev_autoadd":{"res":0}})"));
  client.sendNvr(R"({"dev_autoadd":{"start":1}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"dev_autoadd":{"res":0}})"));
  EXPECT_EQ(listed().size(), 3u) << "switched off and on again: no one joins on the first start";
  client.sendNvr(R"({"dev_autoadd":{"start":1}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"dev_autoadd":{"res":0}})"));
  EXPECT_TRUE(nextJson(client)["heart"]["chninfo"].contains("3"));
  client.sendNvr(R"({"list": {}})");
  EXPECT_EQ(nextJson(client)["list"]["chninfo"]["3"]["vuid"], "CAMW");
  client.sendNvr(R"({"dev_autoadd":{"start":1}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"dev_autoadd":{"res":0}})"));
  client.sendNvr(R"({"ipc_del":{"del_chn":1}})");
  EXPECT_EQ(nextJson(client), json::parse(R"({"ipc_del":{"res":0}})")) << "no heart: nobody was left waiting";
  EXPECT_EQ(listed(), json::parse(R"({"0": "gate", "2": "door", "3": "shed"})"));
  client.sendNvr(R"({"ipc_del":{"del_chn":1}})");
  EXPECT_EQ(nextJson(client)["ipc_del"]["res"], -1) << "an empty channel";
}

}  // namespace
}  // namespace camsim::test
