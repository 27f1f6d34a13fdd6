#include <gtest/gtest.h>

#include "device/cgi_builder.h"
#include "device/p2p_device/command_text.h"
#include "reply_bytes.h"

namespace device {
namespace {

TEST(CgiBuilderTest, BuildsPairsWithEncodedValues) {
  EXPECT_EQ(CgiBuilder("get_status.cgi").build(), "get_status.cgi?");
  EXPECT_EQ(CgiBuilder("snapshot.cgi").add("res", 1).channel(3).build(), "snapshot.cgi?res=1&#3");
  EXPECT_EQ(CgiBuilder("snapshot.cgi").add("res", 1).channel(-1).build(), "snapshot.cgi?res=1&");
  EXPECT_EQ(CgiBuilder("set_wifi.cgi").add("ssid", "My Net").add("wpa_psk", "a&b=c#1;d%").add("channel", -1).build(),
            "set_wifi.cgi?ssid=My+Net&wpa_psk=a%26b%3Dc%231%3Bd%25&channel=-1&");
  EXPECT_EQ(CgiBuilder("x.cgi").add("name", "\xE4\xB8\xAD-._~").build(), "x.cgi?name=%E4%B8%AD-._~&");
}

TEST(CgiBuilderTest, RefusesNamesThatAreNotPlainWords) {
  EXPECT_EQ(CgiBuilder("x.cgi").add("a&b", 1).build(), std::nullopt);
  EXPECT_EQ(CgiBuilder("x.cgi").add("", "v").build(), std::nullopt);
  EXPECT_EQ(CgiBuilder("x.cgi?y=1").build(), std::nullopt);
  EXPECT_EQ(CgiBuilder("x.cgi").channel(-2).build(), std::nullopt);
}

TEST(CommandTextTest, OnlyATrailingNumberIsAChannelMarker) {
  struct Case {
    const char* text;
    const char* command;
    std::optional<int> channel;
  };
  const Case cases[] = {
      {"get_status.cgi?", "get_status.cgi?", std::nullopt},
      {"snapshot.cgi?res=1&#3", "snapshot.cgi?res=1&", 3},
      {"get_status.cgi?#12", "get_status.cgi?", 12},
      {"set.cgi?pwd=a#b&", "set.cgi?pwd=a#b&", std::nullopt},  // "#" inside a value is data
      {"set.cgi?pwd=a#b&#2", "set.cgi?pwd=a#b&", 2},
      {"x.cgi?#", "x.cgi?#", std::nullopt},
      {"x.cgi?#-1", "x.cgi?#-1", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto marker = splitChannelMarker(c.text);
    ASSERT_TRUE(marker) << c.text;
    EXPECT_EQ(marker->command, c.command) << c.text;
    EXPECT_EQ(marker->channel, c.channel) << c.text;
  }
  EXPECT_EQ(splitChannelMarker("x.cgi?#99999999999"), std::nullopt);
}

TEST(CommandTextTest, ChannelEnvelopeBothWays) {
  EXPECT_EQ(wrapForChannel("snapshot.cgi?res=1&", 3), R"({"ipc_trans":{"chn":3,"data":"snapshot.cgi?res=1&"}})");
  EXPECT_EQ(wrapForChannel("a\"b", 0), R"({"ipc_trans":{"chn":0,"data":"a\"b"}})");

  const auto wrapped = unwrapChannelReply(0, bytes(R"({"ipc_trans":{"cmd":24577,"chn":1,"data":"result=0;"}})"));
  EXPECT_EQ(wrapped.cmd, 0x6001);
  EXPECT_EQ(wrapped.channel, 1);
  EXPECT_EQ(wrapped.data, bytes("result=0;"));

  struct Case {
    int cmd;
    const char* text;
    int expectCmd;
    int expectChannel;
  };
  const Case cases[] = {
      {0, R"({"heart":{}})", 0, -1},
      {0, "not json", 0, -1},
      {0x6001, R"({"ipc_trans":{"cmd":1,"chn":1,"data":"x"}})", 0x6001, -1},  // only id 0 is unwrapped
      {0, R"({"ipc_trans":{"cmd":"1","chn":1,"data":"x"}})", 0, -1},
      {0, R"({"ipc_trans":{"cmd":24578,"data":"x"}})", 24578, -1},  // stops at the missing "chn"
      {0, R"({"ipc_trans":{"cmd":24578,"chn":4,"data":5}})", 24578, 4},
      {0, R"({"ipc_trans":[1]})", 0, -1},
  };
  for (const Case& c : cases) {
    const auto reply = unwrapChannelReply(c.cmd, bytes(c.text));
    EXPECT_EQ(reply.cmd, c.expectCmd) << c.text;
    EXPECT_EQ(reply.channel, c.expectChannel) << c.text;
    EXPECT_EQ(reply.data, bytes(c.text)) << c.text;
  }
}

TEST(CommandTextTest, LogFormMasksSecrets) {
  EXPECT_EQ(redactForLog("set_wifi.cgi?ssid=home&wpa_psk=s3cret&enable=1&"),
            "set_wifi.cgi?ssid=home&wpa_psk=****&enable=1&");
  EXPECT_EQ(redactForLog("login.cgi?loginuse=admin&loginpas=730592&#2"), "login.cgi?loginuse=admin&loginpas=****&#2");
  EXPECT_EQ(redactForLog(R"({"ipc_trans":{"chn":1,"data":"x.cgi?pwd=abc&"}})"),
            R"({"ipc_trans":{"chn":1,"data":"x.cgi?pwd=****&"}})");
  EXPECT_EQ(redactForLog(R"({"bind":{"token":"t0k\"en","id":1}})"), R"({"bind":{"token":"****","id":1}})");
  EXPECT_EQ(redactForLog("get_status.cgi?"), "get_status.cgi?");
}

}  // namespace
}  // namespace device
