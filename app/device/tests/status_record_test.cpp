// Status, parameter and factory records read from device replies: special keys,
// defaults, the multi-lens block, and values that cannot be read.
#include <gtest/gtest.h>

#include "device/commands/status_command.h"
#include "device/records/param_result.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"

namespace device {
namespace {

// Builds reply texts of the form "key=value;" in memory and checks how the record classes and
// number parsers read them, with no camera or event loop. The main theme is the difference between
// a failed reply, an absent key and an unreadable value, which can each leave a field in a
// different state. Reading goes field by field, so a bad value must not stop the ones after it.
// The last test covers the password display, which depends on static state.
CommandResult statusReply(const std::string& text, int cmd = 0x6001) {
  return CommandResult{true, cmd, std::vector<uint8_t>(text.begin(), text.end()), -1};
}

TEST(StatusRecordTest, UnfilledRecordKeepsItsDefaults) {
  const auto record = StatusResult::fromReply(CommandResult::unsuccessful());
  EXPECT_FALSE(record.isSuccess);
  EXPECT_EQ(record.result, std::nullopt);
  EXPECT_EQ(record.maxchn, "0");
  EXPECT_EQ(record.currentChn, -1);
  // recordmod is unset only while no reply has been read; a reply without the key fills in "1".
  // maxchn is "0" in both cases.
  EXPECT_EQ(record.recordmod, std::nullopt);
  EXPECT_EQ(record.binoculars, std::nullopt);
}

TEST(StatusRecordTest, SpecialKeysAndDefaults) {
  auto r = statusReply("result=0;alias=cam;support_g711a=1;manaul_zoom_0=3;manaul_zoom_1=5;support_parrot_train=1;"
                 "maxdev=16;temp_value=x;hum_value=40;deviceid=ABC;", 0x6001);
  // The channel travels beside the payload, not in it, and ends up as currentChn.
  r.NvrChn = 2;
  const auto record = StatusResult::fromReply(r);
  EXPECT_TRUE(record.isSuccess);
  EXPECT_EQ(record.result, "0");
  EXPECT_EQ(record.currentChn, 2);
  EXPECT_EQ(record.support_audio_g711a, "1");
  EXPECT_EQ(record.manual_zoom_0, "3");
  EXPECT_EQ(record.manual_zoom_1, "5");
  EXPECT_EQ(record.support_bird_training, "1");
  EXPECT_EQ(record.maxchn, "0");
  EXPECT_EQ(record.maxdev, "16");
  EXPECT_EQ(record.recordmod, "1");
  EXPECT_EQ(record.smartdetecttime, "1");
  EXPECT_EQ(record.support_manual_light, "");
  EXPECT_EQ(record.ble_support, 0);          // absent counts as "0"
  EXPECT_EQ(record.aov_lpc_threshold, 0);
  EXPECT_EQ(record.temp_value, std::nullopt);  // not a number
  EXPECT_EQ(record.hum_value, 40);
  EXPECT_EQ(record.bm1_support, std::nullopt);  // absent
  EXPECT_EQ(record.sourceData.value("deviceid"), "ABC");
  // The first 20 characters end inside the alias, after the "c" of "cam", so the check pins the
  // format and the order of the first two fields only.
  EXPECT_EQ(record.toString().substr(0, 20), "{result: 0, alias: c");
}

// The list has three outcomes: filled, empty when the count is unreadable, and unset when the
// block is switched off or a counted zoom entry fails. In the last case zoom0=10 is dropped as
// well, since a partial list would shift what each position means.
TEST(StatusRecordTest, MultiLensBlock) {
  struct Case {
    const char* text;
    std::optional<std::vector<int>> binoculars;
    int offsetX;
  };
  const Case cases[] = {
      {"support_binocular=1;binocular_num=2;binocular_zoom0=10;binocular_zoom1=30;binocular_offset_x=4;",
       std::vector<int>{10, 30}, 4},
      {"support_binocular=0;binocular_num=2;binocular_zoom0=10;binocular_zoom1=30;binocular_offset_x=4;",
       std::nullopt, 0},
      {"support_binocular=1;binocular_num=x;binocular_offset_x=y;", std::vector<int>{}, 0},
      // A missing or bad zoom entry leaves the list unset; the fields after it are still read.
      {"support_binocular=1;binocular_num=3;binocular_zoom0=10;binocular_zoom1=zz;", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // The extra keys come after the lens block in the text and are expected for each case, which
    // shows that a failed block does not end the reading.
    const auto record = StatusResult::fromReply(statusReply(std::string(c.text) + "pwdfactory=1;devtype=nvr;maxchn=8;"));
    EXPECT_EQ(record.binoculars, c.binoculars) << c.text;
    EXPECT_EQ(record.binocular_offset_x, c.offsetX) << c.text;
    EXPECT_EQ(record.pwdfactory, "1") << c.text;
    EXPECT_EQ(record.devtype, "nvr") << c.text;
    EXPECT_EQ(record.maxchn, "8") << c.text;
  }
}

TEST(ParamRecordTest, FillsPerFieldAndKeepsDefaultsOfBadValues) {
  const auto unfilled = ParamResult::fromReply(CommandResult::unsuccessful());
  EXPECT_FALSE(unfilled.isSuccess);
  EXPECT_EQ(unfilled.LightingLamp, -1);
  EXPECT_FALSE(unfilled.sourceData);

  const auto plain = ParamResult::fromReply(statusReply("result=0;tz=-3600;now=1700000000;", 0x6002));
  // LightingLamp is -1 in an unfilled record but 0 when a reply lacks the key, while disable_audio
  // stays -1 either way.
  EXPECT_EQ(plain.LightingLamp, 0);
  EXPECT_EQ(plain.disable_audio, -1);
  EXPECT_EQ(plain.alarmMotionParam->cloudVideoDuration, "-1");
  EXPECT_EQ(plain.tzParam, "-3600");

  // "x" keeps disable_audio's default; the fields after it are read all the same.
  const auto bad = ParamResult::fromReply(
      statusReply("disable_audio=x;LightingLamp=1;12h_mode_support=1;CPU=arm;wifi_ssid=home;ip=10.0.0.2;", 0x6002));
  EXPECT_TRUE(bad.isSuccess);
  EXPECT_EQ(bad.disable_audio, -1);
  EXPECT_EQ(bad.LightingLamp, 1);
  EXPECT_EQ(bad.support12HourMode, 1);
  EXPECT_EQ(bad.cpu, "arm");
  EXPECT_EQ(bad.wifiParam->wifi_ssid, "home");
  EXPECT_EQ(bad.ip, "10.0.0.2");

  const auto factory = FactoryResult::fromReply(statusReply("result=0;support_cloud_storage=1;", 0x6009));
  EXPECT_EQ(factory.support_cloud_storage, "1");
  EXPECT_EQ(factory.toString(), "{result: 0, support_cloud_storage: 1}");
  EXPECT_FALSE(FactoryResult::fromReply(CommandResult::unsuccessful()).sourceData);
}

// Surrounding spaces and a single sign are accepted; fractions, hex, a lone sign and numbers too
// large for the type give nullopt instead of a partial or clipped value.
TEST(RecordValuesTest, WholeNumbers) {
  EXPECT_EQ(parseWholeNumber("42"), 42);
  EXPECT_EQ(parseWholeNumber(" -7 "), -7);
  EXPECT_EQ(parseWholeNumber("+3"), 3);
  for (const char* bad : {"", "x", "1.5", "0x10", "++1", "99999999999999999999", "-"})
    EXPECT_EQ(parseWholeNumber(bad), std::nullopt) << bad;
  // This is 2 to the power 32, one more than 32 bits can hold; cutting it down would give 0, so
  // parseInt has to refuse it.
  EXPECT_EQ(parseInt("4294967296"), std::nullopt);
}

TEST(StatusCommandTest, DisplayPasswordNeverShowsAPassword) {
  EXPECT_EQ(StatusCommand::displayPassword("730592"), "初始密码");
  EXPECT_EQ(StatusCommand::displayPassword("hunter2"), "****");
  // The factory password is static, so the change reaches every later caller in the process. The
  // old one then counts as an ordinary password and is masked.
  StatusCommand::setFactoryPassword("111111");
  EXPECT_EQ(StatusCommand::displayPassword("111111"), "初始密码");
  EXPECT_EQ(StatusCommand::displayPassword("730592"), "****");
  // Puts the initial value back so that tests running later in the same process see it unchanged.
  StatusCommand::setFactoryPassword("730592");
}

}  // namespace
}  // namespace device
