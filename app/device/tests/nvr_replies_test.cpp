// The NVR's reply readers and request texts: mixed-encoding names, heart replies and
// zone codes, device information flags, the zone table, the exact request texts and
// the log form of requests that carry passwords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/nvr/mixed_encoding.h"
#include "device/nvr/nvr_replies.h"
#include "device/nvr/nvr_requests.h"
#include "device/nvr/nvr_time_zone.h"
#include "device/p2p_device/command_text.h"

namespace device {
namespace nvr_replies_test {

std::string decoded(std::vector<uint8_t> bytes) { return decodeMixedEncoding(bytes); }

TEST(MixedEncodingTest, ByteCases) {
  const std::pair<std::vector<uint8_t>, std::string> cases[] = {
      {{0x41, 0xC3, 0xA9}, "A\u00E9"},
      {{0xE9, 0x41, 0x42}, "\u00E9AB"},
      {{0xE9, 0x41}, "?A"},
      {{0x80}, "?"},
      {{0x9F}, "?"},
      {{0xC0}, "\u00C0"},
      {{0xFF}, "\u00FF"},
      {{0xF0, 0x9F, 0x98, 0x80}, "\U0001F600"},
      {{0xED, 0xA0, 0x80}, "\u00ED\u00A0?"},  // a surrogate is not UTF-8: byte by byte
      {{0xE0, 0x80, 0x80}, "\u00E0??"},   // overlong
      {{0xF4, 0x90, 0x80, 0x80}, "\u00F4???"},  // above U+10FFFF
      {{}, ""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decoded(bytes), text) << ::testing::PrintToString(bytes);
}

TEST(NvrZoneTest, CodesFromSecondsRoundHalvesAwayFromZero) {
  const std::pair<int64_t, int> heartCases[] = {
      {-28800, 1200}, {0, 720}, {43200, 0}, {-20700, 1065}, {30, 719}, {-30, 721}, {29, 720}, {-89, 721}};
  for (const auto& [seconds, code] : heartCases) EXPECT_EQ(nvrZoneCodeFromHeartSeconds(seconds), code) << seconds;
  EXPECT_EQ(nvrZoneCodeFromOffsetSeconds(28800), 1200);
  EXPECT_EQ(nvrZoneCodeFromOffsetSeconds(-30), 719);
  EXPECT_FALSE(nvrZoneCodeFromHeartSeconds(INT64_MIN));

  const auto& zones = nvrTimezoneList();
  EXPECT_EQ(zones.front().name, "Europe/London");
  EXPECT_EQ(zones[9].name, "Asia/Katmandu");
  EXPECT_EQ(zones[9].code, 1065);
  EXPECT_EQ(zones[19].name, "Pacific/Tongatapu");
  EXPECT_EQ(zones[20].name, "Pacific/Kwajalein");
  EXPECT_EQ(zones[20].code, 0);
  EXPECT_EQ(zones.back().name, "Atlantic/Cape_Verde");
  EXPECT_EQ(zones.back().code, 660);
}

TEST(HeartReplyTest, ZoneRewrittenOrLeftAndUnreadableTextsIgnored) {
  auto reading = readHeartReply(R"(  {"heart":{"timezone":-28800,"nettype":1,"chninfo":{"0":{"addstate":3}}}} )");
  ASSERT_TRUE(reading.heart);
  EXPECT_EQ(reading.zoneCode, 1200);
  EXPECT_EQ(reading.heart->dump(), R"({"timezone":1200,"nettype":1,"chninfo":{"0":{"addstate":3}}})");
  EXPECT_EQ(readHeartReply(R"({"heart":{"timezone":"-28800"}})").zoneCode, 1200);

  reading = readHeartReply(R"({"heart":{"timezone":"east","signal":4}})");
  ASSERT_TRUE(reading.heart);  // the event still fires
  EXPECT_FALSE(reading.zoneCode);
  EXPECT_EQ((*reading.heart)["timezone"], "east");
  EXPECT_FALSE(readHeartReply(R"({"heart":{"timezone":1.5}})").zoneCode);

  EXPECT_FALSE(readHeartReply(R"({"heart":[1]})").heart);
  EXPECT_FALSE(readHeartReply(R"({"beat":{}})").heart);
  const struct {
    std::string text;
    std::string ignored;
  } unreadable[] = {
      {"   ", ""},
      {"hello", "ignore non-json response:hello"},
      {"{\"heart\":", "decode error:{\"heart\":"},
      {"[1,2]", "ignore non-map json:[1,2]"},
      {std::string(100, '[') + std::string(100, ']'), "decode error:" + std::string(100, '[') + std::string(60, ']') + "..."},
  };
  for (const auto& c : unreadable) {
    reading = readHeartReply(c.text);
    EXPECT_FALSE(reading.heart) << c.text;
    EXPECT_EQ(reading.ignored, c.ignored) << c.text;
  }
  // The excerpt counts characters, not bytes.
  EXPECT_EQ(nvrLogExcerpt(std::string(170, 'a')), std::string(160, 'a') + "...");
  std::string wide;
  for (int i = 0; i < 170; ++i) wide += "\u00FC";
  EXPECT_EQ(nvrLogExcerpt(wide), wide.substr(0, 320) + "...");
}

TEST(NvrDevInfoTest, FlagsAreTheNumberOneAndAMistypedValueSkipsOnlyItsField) {
  NvrDevInfo info;
  info.iccid = "kept";
  info.signal = 3;
  const auto devinfo = *parseNvrObject(R"({"halt_ver":"H1","soft_ver":7,"support_relay":"1","support_format":1,
      "support_wifi":true,"support_mobile":1.0,"mobile_vsim":1,"mobile_iccid":8986,"mobile_imei":"35",
      "mobile_operator":460,"mobile_signal":"strong","support_newpb":1,"support_timeset":1})");
  EXPECT_EQ(readNvrDevInfo(devinfo, info), "mobile_iccid,mobile_signal");
  EXPECT_EQ(info.hardVersion, "H1");
  EXPECT_FALSE(info.softVersion);
  EXPECT_FALSE(info.isNvrSupportRelay);
  EXPECT_TRUE(info.isNvrSupportFormat);
  EXPECT_FALSE(info.isNvrSupportWifi);
  EXPECT_TRUE(info.isNvrSupportMobile);
  EXPECT_TRUE(info.isNvrSupportMic);  // absent
  EXPECT_EQ(info.vsim, "1");
  EXPECT_EQ(info.iccid, "kept");
  EXPECT_EQ(info.imei, "35");
  EXPECT_EQ(info.operator_, "460");
  EXPECT_EQ(info.signal, 3);
  // Read past the mistyped values.
  EXPECT_TRUE(info.isNvrSupportNewPb);
  EXPECT_TRUE(info.isNvrSupportTimeSet);
  EXPECT_FALSE(info.isNvrSupportApLink5G);

  EXPECT_EQ(readNvrDevInfo(*parseNvrObject(R"({"support_mic":0})"), info), "");
  EXPECT_FALSE(info.isNvrSupportMic);
  EXPECT_EQ(info.vsim, "");
  EXPECT_EQ(info.iccid, "");
  EXPECT_FALSE(info.signal);
}

TEST(NvrRequestTest, TextsAsTheNvrSpellsThem) {
  namespace r = nvr_request;
  const std::pair<std::string, std::string> cases[] = {
      {r::kDevInfo, R"({"devinfo":"{}"})"},
      {r::kList, R"({"list": {}})"},
      {r::kReboot, R"({"reboot":"{}"})"},
      {r::heart(1200, 1700000000), R"({"heart":{"timezone":1200,"systime":1700000000}})"},
      {r::wakeup(3), R"({"wakeup": {"chn":3}})"},
      {r::bindingQuery(7), R"({"bind_res":{"U":"7"}})"},
      {r::ipcPtz(1, 2, 0), R"({"ipc_ptz": {"chn":1,"command":2,"param":0}})"},
      {r::osdName(2, "a\"},\"x\":{\""), R"({"ipc_osdname":{"chn":2,"osdname":"a\"},\"x\":{\""}})"},
      {r::timeSet(1200, std::nullopt), R"({"time_set":{"time_zone":1200}})"},
      {r::upgrade("s.invalid", "/f.bin", std::nullopt, "m", "V1"),
       R"({"upgrade":{"server":"http://s.invalid/f.bin","fileName":"/f.bin","file":"V1","filemd5":"m","type":1,"port":80,"file_len":0}})"},
      {r::upgradeProgress(std::nullopt), R"({"upgrade_progress":{}})"},
      {r::upgradeProgress(2), R"({"upgrade_progress":{"chn":2}})"},
      {r::kWifiList, R"({"wifi_getlist": {}})"},
      {r::wifiSetconf("aa", "p\"w", "net"), R"({"wifi_setconf":{"ssid":"net","psw":"p\"w","mac":"aa"}})"},
      {r::apSetinfo(true, std::nullopt, 6, std::nullopt, 2), R"({"ap_setinfo":{"zooe":2,"channel":6,"adaptive_channel":1}})"},
      {r::apSetinfo(false, true, 6, 36, 2),
       R"({"ap_setinfo":{"zooe":2,"channel":6,"adaptive_channel":0,"channel_5g":36,"auto_5g":1}})"},
      {r::generalSetconf(10, 90), R"({"general_setconf": {"aivalue":10,"aovalue":90}})"},
      {r::ledSetstatus(true), R"({"led_setstatus": {"enable":1}})"},
      {r::diskFormat(std::nullopt), R"({"disk_format":{"userpsw":"0","aovalue":0}})"},
      {r::autoAdd(false), R"({"dev_autoadd": {"start":0}})"},
      {r::deleteChannel(4), R"({"ipc_del": {"del_chn":4}})"},
      {r::channelSetpush(1, true), R"({"ipc_setpush": {"chn":1,"push_enable":1}})"},
      {r::channelRecconfSet(true, 1, "x", 2), R"({"ipc_setrecconf":{"chn":1,"rec_mode":2,"rec_cus":"x","audio_enable":1}})"},
      {r::bindingBody("K", "S", 7), R"({"authkey":"K","security":"S","A":"1","D":"-1","U":"7","name":"nvr"})"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(NvrRequestTest, LoggedFormsHoldNoPassword) {
  const std::string cases[] = {
      nvr_request::wifiSetconf("aa", "wifi-secret", "net"),
      nvr_request::diskFormat(std::string("disk-secret")),
      nvr_request::bindingBody("key-secret", "cipher-secret", 7),
      R"({"ipc_trans":{"chn":1,"data":"{\"psw\":\"wifi-secret\"}"}})",
      R"({"userpsw" : "disk-secret"})",
  };
  for (const auto& text : cases) {
    const std::string logged = redactForLog(text);
    for (const char* secret : {"wifi-secret", "disk-secret", "key-secret", "cipher-secret"})
      EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
  }
  EXPECT_EQ(redactForLog(nvr_request::wifiSetconf("aa", "p\"w", "net")),
            R"({"wifi_setconf":{"ssid":"net","psw":"****","mac":"aa"}})");
}

}  // namespace nvr_replies_test
}  // namespace device
