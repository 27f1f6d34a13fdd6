// Replies of the network, video, power, PTZ and companion families that camsim does
// not give: malformed values, refusals, replies of another command, writes that fail.
#include <QTemporaryDir>

#include "core/kv_store.h"
#include "device/commands/control/companion_commands.h"
#include "device/commands/control/power_command.h"
#include "device/commands/control/ptz_command.h"
#include "device/commands/control/sim_command.h"
#include "device/commands/control/video_command.h"
#include "device/commands/control/wifi_command.h"
#include "device/records/control_lists.h"
#include "probe_figures.h"
#include "scripted_session.h"
#include "stores/preferences.h"

namespace device {
namespace control_reply_test {

using engine::EncodableValue;
using testing::FakeP2PPlugin;
using testing::spinUntil;

// "var name=value;" statements of a 0x60D1 reply.
std::string reply(std::initializer_list<std::pair<const char*, const char*>> values) {
  std::string text;
  for (const auto& [name, value] : values) text += std::string("var ") + name + "=" + value + ";\r\n";
  return text;
}

class ControlReplyTest : public testing::ScriptedSession {
 protected:
  // Starts the operation and answers its write with each reply in turn; whether it
  // ended after each.
  template <typename T>
  std::vector<bool> endsAfter(QCoro::Task<T>&& operation, const std::vector<std::string>& replies,
                              std::shared_ptr<std::optional<T>> slot) {
    std::move(operation).then([slot](T value) { *slot = std::move(value); });
    EXPECT_TRUE(spinUntil([&] { return !plugin_.callsOf("client_write_cig").empty(); }));
    std::vector<bool> ended;
    for (const auto& text : replies) {
      plugin_.sendCommandText(kHandle, 0x60D1, text);
      testing::spin();
      ended.push_back(slot->has_value());
    }
    return ended;
  }
  size_t writes() const { return plugin_.callsOf("client_write_cig").size(); }
};

TEST_F(ControlReplyTest, PowerRepliesKeepWhatTheyCanRead) {
  PowerCommand power(*device_);
  // A refused read still keeps the values read regardless of the verdict.
  EXPECT_FALSE(answered(power.getPowerMode(), reply({{"cmd", "2106"}, {"command", "1"}, {"result", "-1"},
                                                    {"chargingNoSleep", "1"}, {"AOV_mode_enable", "1"}})));
  EXPECT_FALSE(power.powerMode);
  EXPECT_EQ(power.chargingNoSleep, "1");
  EXPECT_EQ(power.AOVModeEnable, 1);
  // A value that is not a number is skipped; the rest counts.
  EXPECT_TRUE(answered(power.getPowerMode(), reply({{"cmd", "2106"}, {"command", "1"}, {"result", "0"},
                                                   {"lowPower", "30"}, {"AOV_mode_enable", "on"}})));
  EXPECT_EQ(power.powerMode, PowerMode::low);
  EXPECT_EQ(power.AOVModeEnable, 1);
  // A success without "lowPower" answers false and keeps the level.
  EXPECT_FALSE(answered(power.controlPower(PowerMode::veryLow, 0),
                        reply({{"cmd", "2106"}, {"command", "2"}, {"result", "0"}})));
  EXPECT_EQ(power.powerMode, PowerMode::low);
  EXPECT_TRUE(answered(power.getAOVModeDuration(), reply({{"cmd", "2106"}, {"command", "22"}, {"result", "0"}})));
  EXPECT_EQ(power.aov_duration, 5);
  EXPECT_TRUE(answered(power.getAOVModeDuration(),
                       reply({{"cmd", "2106"}, {"command", "22"}, {"result", "0"}, {"aov_wake_interval", "soon"}})));
  EXPECT_EQ(power.aov_duration, 5);
  EXPECT_TRUE(answered(power.getOutPlanMode(), reply({{"cmd", "2106"}, {"command", "24"}, {"result", "0"}})));
  EXPECT_EQ(power.out_plan_mode, 1);

  ContinuePowerSwitchCommand powerOff(*device_);
  EXPECT_TRUE(answered(powerOff.getContinuePowerSwitch(),
                       reply({{"cmd", "4113"}, {"command", "1"}, {"result", "0"}, {"power_off", "x"}})));
  EXPECT_FALSE(powerOff.continuePowerSwitch);
}

TEST_F(ControlReplyTest, CheckIntervalAndWorkModeReplies) {
  CheckIntervalCommand check(*device_);
  check.triggerInterval = 5;
  EXPECT_TRUE(answered(check.getCheckInterval(),
                       reply({{"cmd", "2106"}, {"command", "3"}, {"result", "0"}, {"SleepCheckIntervalDuration", "x"},
                              {"LingerCheckIntervalSDuration", "20"}, {"trigger_interval", "y"},
                              {"trigger_interval_low", "9"}})));
  EXPECT_EQ(check.sleepCheckIntervalDuration, 15);
  EXPECT_EQ(check.lingerCheckIntervalDuration, 20);
  EXPECT_EQ(check.sleepCheckIntervalSwitch, false);
  EXPECT_FALSE(check.triggerInterval);
  EXPECT_EQ(check.triggerIntervalLow, 9);
  // A refused slider read clears the slider and keeps the rest.
  check.supportSliderAdjustment = true;
  check.sliderSpacing = 5;
  EXPECT_FALSE(answered(check.getCheckIntervalV3(),
                        reply({{"cmd", "2311"}, {"command", "1"}, {"result", "-1"}, {"support_slider_adjustment", "1"},
                               {"trigger_interval_low", "3"}})));
  EXPECT_FALSE(check.supportSliderAdjustment);
  EXPECT_FALSE(check.sliderSpacing);
  EXPECT_EQ(check.triggerIntervalLow, 9);
  // A reply of command 4 does not end a wait for command 3.
  auto slot = std::make_shared<std::optional<bool>>();
  EXPECT_EQ(endsAfter(check.getCheckInterval(),
                      {reply({{"cmd", "2106"}, {"command", "4"}, {"result", "0"}}),
                       reply({{"cmd", "2106"}, {"command", "3"}, {"result", "0"}})},
                      slot),
            (std::vector<bool>{false, true}));

  WorkModeV2Command work(*device_);
  const std::pair<const char*, int64_t> planFlags[] = {{"1", 0}, {"0", 1}, {"7", 1}};
  for (const auto& [flag, expected] : planFlags) {
    EXPECT_TRUE(answered(work.getSupportMode(),
                         reply({{"cmd", "2310"}, {"command", "1"}, {"result", "0"}, {"support_mode", "zz"},
                                {"work_mode", "3"}, {"not_support_work_mode_plan", flag}})));
    EXPECT_EQ(work.supportWorkModePlan, expected) << flag;
  }
  EXPECT_FALSE(work.supportMode);
  EXPECT_EQ(work.currWorkMode, 3);
  EXPECT_FALSE(answered(work.getSupportMode(), reply({{"cmd", "2310"}, {"command", "1"}, {"result", "-1"}, {"work_mode", "4"}})));
  EXPECT_EQ(work.currWorkMode, 4);
  EXPECT_EQ(work.supportWorkModePlan, 1);  // kept without the key
}

TEST_F(ControlReplyTest, CruiseAndPrivacyRepliesAndShortPlans) {
  PresetCruiseCommand cruise(*device_);
  cruise.sumPreset = 2;
  EXPECT_TRUE(answered(cruise.getPresetCruiseLine(),
                       reply({{"cmd", "2160"}, {"command", "0"}, {"result", "0"}, {"sumPreset", "two"}})));
  ASSERT_TRUE(cruise.presetCruiseLineData);
  EXPECT_EQ(cruise.presetCruiseLineData->value("sumPreset"), "two");
  EXPECT_EQ(cruise.sumPreset, 2);
  // Plans shorter than 21 words: false, nothing written.
  PrivacyPositionCommand privacy(*device_);
  EXPECT_FALSE(QCoro::waitFor(cruise.setPresetCruisePlan(std::vector<int>(20, -1))));
  EXPECT_FALSE(QCoro::waitFor(privacy.setPrivacyPlan(1, std::vector<int>(5, -1))));
  testing::spin();
  EXPECT_EQ(writes(), 0u);
  // The privacy plan takes "status" 0 as success.
  EXPECT_TRUE(answered(privacy.setPrivacyPlan(1, std::vector<int>(21, -1)),
                       reply({{"cmd", "2017"}, {"command", "6"}, {"status", "0"}, {"result", "-1"}})));
  // Its read takes only a type 6 reply; the cruise plan's read the first of command 11.
  auto privacyRead = std::make_shared<std::optional<bool>>();
  EXPECT_EQ(endsAfter(privacy.getPrivacyPlan(),
                      {reply({{"cmd", "2017"}, {"command", "11"}, {"type", "10"}, {"result", "0"}}),
                       reply({{"cmd", "2017"}, {"command", "11"}, {"type", "6"}, {"result", "0"},
                              {"privacy_plan_enable", "1"}})},
                      privacyRead),
            (std::vector<bool>{false, true}));
  EXPECT_TRUE(privacy.privacyPlanData);
  EXPECT_TRUE(answered(cruise.getPresetCruisePlan(), reply({{"cmd", "2017"}, {"command", "11"}, {"type", "6"},
                                                            {"result", "0"}, {"preset_cruise_plan_enable", "1"}})));
  EXPECT_EQ(cruise.presetCruisePlanEnable, 1);
}

TEST_F(ControlReplyTest, BabyCareReadsOnlyWithASwitchAndSkipsBadValues) {
  BabyCareCommand baby(*device_);
  EXPECT_TRUE(answered(baby.getCryDetectData(),
                       reply({{"cmd", "4120"}, {"command", "4"}, {"result", "0"}, {"sensitivity", "3"}})));
  EXPECT_FALSE(baby.cryDetectSensitivity);
  EXPECT_TRUE(answered(baby.getCryDetectData(), reply({{"cmd", "4120"}, {"command", "4"}, {"result", "0"},
                                                      {"switch_flag", "1"}, {"sensitivity", "x"}, {"interval", "30"}})));
  EXPECT_EQ(baby.cryDetectSwitchFlag, 1);
  EXPECT_FALSE(baby.cryDetectSensitivity);
  EXPECT_EQ(baby.cryDetectInterval, 30);
}

TEST_F(ControlReplyTest, MobileOperatorCodes) {
  MobileCommand mobile(*device_);  // its first read goes out at once
  EXPECT_TRUE(spinUntil([&] { return writes() == 1; }));
  plugin_.clearCalls();
  plugin_.sendCommandText(kHandle, 0x60D1, reply({{"cmd", "2138"}, {"command", "0"}, {"result", "0"}, {"operator", "2"}}));
  EXPECT_TRUE(spinUntil([&] { return mobile.mobileNetwork.has_value(); }));
  EXPECT_EQ(mobile.mobileNetwork, MobileNetwork::china_unicom);
  const std::pair<const char*, MobileNetwork> codes[] = {
      {"7", MobileNetwork::china_unicom}, {"-1", MobileNetwork::china_unicom}, {"abc", MobileNetwork::none}};
  for (const auto& [code, expected] : codes) {
    EXPECT_TRUE(answered(mobile.getMobileInfo(), reply({{"cmd", "2138"}, {"command", "0"}, {"result", "0"},
                                                       {"operator", code}, {"mode_str_4g", ""}})));
    EXPECT_EQ(mobile.mobileNetwork, expected) << code;
  }
  EXPECT_FALSE(mobile.modeStr4g);
  EXPECT_EQ(toString(MobileNetwork::china_telecom), "MobileNetwork.china_telecom");
}

TEST_F(ControlReplyTest, PictureRepliesAndAStreamStartThatFails) {
  VideoCommand& video = *device_->layer<VideoCommand>();
  video.humanBlackLightMode = 1;
  EXPECT_TRUE(answered(video.getCameraParams(std::chrono::seconds(0)), reply({{"result", "0"}, {"flip", "5"}, {"mode", "x"}}),
                       kCameraParamsReplyId));
  EXPECT_EQ(video.direction(), VideoDirection::none);
  EXPECT_EQ(video.lightMode, 0);
  EXPECT_FALSE(video.humanBlackLightMode);
  // A refused setting answers false and keeps the field.
  EXPECT_FALSE(answered(video.changeContrast(40), reply({{"result", "-1"}}), kCameraControlReplyId));
  EXPECT_EQ(video.contrast, 127);
  // The stored resolution sends nothing; a failed start still stores its resolution.
  EXPECT_TRUE(QCoro::waitFor(video.changeResolution(VideoResolution::general)));
  plugin_.setScript([](const testing::RecordedCall&) -> FakeP2PPlugin::Answer { return {EncodableValue(false), {}}; });
  EXPECT_FALSE(QCoro::waitFor(video.startStream(VideoResolution::superHD)));
  EXPECT_EQ(video.resolution(), VideoResolution::superHD);
  plugin_.clearCalls();
  EXPECT_TRUE(QCoro::waitFor(video.changeResolution(VideoResolution::superHD)));
  testing::spin();
  EXPECT_EQ(writes(), 0u);
  EXPECT_EQ(toString(VideoResolution::superHD), "VideoResolution.superHD");
  EXPECT_EQ(toString(VideoDirection::mirrorAndFlip), "VideoDirection.mirrorAndFlip");
}

TEST_F(ControlReplyTest, ASimSwitchQueryTellsARefusedWriteFromASilentDevice) {
  SimCommand& sim = *device_->layer<SimCommand>();
  auto silent = std::make_shared<std::optional<std::optional<bool>>>();
  sim.queryDoubleSimSwitch().then([silent](std::optional<bool> value) { *silent = value; });
  EXPECT_TRUE(spinUntil([&] { return writes() == 1; }));
  testing::spin();
  clock_.advance(std::chrono::seconds(5));
  EXPECT_TRUE(spinUntil([&] { return silent->has_value(); }));
  EXPECT_EQ(*silent, std::optional<bool>(false));
  plugin_.setScript([](const testing::RecordedCall&) -> FakeP2PPlugin::Answer { return {EncodableValue(false), {}}; });
  EXPECT_EQ(QCoro::waitFor(sim.queryDoubleSimSwitch()), std::nullopt);
}

TEST_F(ControlReplyTest, AiCompanionModeValues) {
  QTemporaryDir dir;
  auto store = core::KvStore::open(dir.filePath("prefs.db").toStdString());
  ASSERT_TRUE(store);
  stores::Preferences::instance().attach(store.get());
  auto& prefs = stores::Preferences::instance();
  DogActionCommand& dog = *device_->layer<DogActionCommand>();
  EXPECT_TRUE(answered(dog.getAiAgentModelType(), reply({{"cmd", "4148"}, {"action", "0"}, {"greet_mode", "0"},
                                                        {"subtype_mode", "2"}, {"language", "5"}})));
  EXPECT_EQ(prefs.get(stores::keys::aiDeviceMode, "FEAT1"), 0);
  EXPECT_EQ(prefs.get(stores::keys::aiDeviceLanguage, "FEAT1"), 5);
  // Without a language: false, the mode value already stored.
  EXPECT_FALSE(answered(dog.getAiAgentModelType(),
                        reply({{"cmd", "4148"}, {"action", "0"}, {"greet_mode", "1"}, {"subtype_mode", "4"}})));
  EXPECT_EQ(prefs.get(stores::keys::aiDeviceMode, "FEAT1"), 5);
  EXPECT_EQ(prefs.get(stores::keys::aiDeviceLanguage, "FEAT1"), 5);
  EXPECT_FALSE(answered(dog.getAiAgentModelType(), reply({{"cmd", "4148"}, {"action", "0"}, {"greet_mode", "on"}})));
  EXPECT_EQ(prefs.get(stores::keys::aiDeviceMode, "FEAT1"), 5);
  EXPECT_EQ(FeederCommand::dndPlansJson({}), "[]");
  stores::Preferences::instance().attach(nullptr);
}

// A count the device claims is cut to what its reply holds: a claim of 2^31 - 1 reads
// the few entries there are, at once.
TEST(ControlListsTest, ClaimedCountsAreCutToWhatTheReplyHolds) {
  auto mapOf = [](std::initializer_list<std::pair<const char*, const char*>> values) {
    ReplyMap map;
    for (const auto& [name, value] : values) (void)map.insert(name, value);
    return map;
  };
  const ReplyMap claimedScan = mapOf({{"result", "0"}, {"ap_number", "2147483647"}, {"ap_ssid[0]", "home"}});
  const testsupport::ProbeFigures scanProbe("ap_number");
  const auto scan = networksOf(claimedScan);
  scanProbe.answered();
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->size(), 3u);  // as many as the reply has entries
  EXPECT_EQ((*scan)[0].ssid, "home");
  EXPECT_FALSE((*scan)[1].ssid);
  for (const char* claim : {"-5", "x", "2147483648", "99999999999"})
    EXPECT_EQ(networksOf(mapOf({{"result", "0"}, {"ap_number", claim}}))->at(0).dbm0, "-1") << claim;
  EXPECT_FALSE(networksOf(mapOf({{"result", "-1"}, {"ap_number", "1"}})));

  const ReplyMap claimedPlans = mapOf({{"dnd_num", "2147483647"}, {"dnd0_days", "1,2"}, {"dnd2_status", "1"}});
  const testsupport::ProbeFigures plansProbe("dnd_num");
  const auto plans = dndPlansOf(claimedPlans);
  plansProbe.answered();
  EXPECT_EQ(plans, (std::vector<FeederDndPlan>{{"0", "1,2", ""}, {"2", "", "1"}}));
  EXPECT_TRUE(dndPlansOf(mapOf({{"dnd_num", "-2147483648"}, {"dnd0_days", "1"}})).empty());

  // A reply that holds more than a device can report keeps the first ones.
  ReplyMap crowded = mapOf({{"result", "0"}, {"ap_number", "500"}, {"dnd_num", "500"}});
  for (int i = 0; i < 500; ++i) {
    (void)crowded.insert("ap_ssid[" + std::to_string(i) + "]", "net" + std::to_string(i));
    (void)crowded.insert("dnd" + std::to_string(i) + "_days", "1");
  }
  const auto kept = networksOf(crowded);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), static_cast<size_t>(kMaxScannedNetworks));
  EXPECT_EQ(kept->back().ssid, "net" + std::to_string(kMaxScannedNetworks - 1));
  const auto keptPlans = dndPlansOf(crowded);
  ASSERT_EQ(keptPlans.size(), static_cast<size_t>(kMaxFeederDndPlans));
  EXPECT_EQ(keptPlans.back().id, std::to_string(kMaxFeederDndPlans - 1));
}

}  // namespace control_reply_test
}  // namespace device
