// The plan, alarm and AI detection families against camsim: the texts the device
// receives, compared with the protocol's; every setting read back from the device;
// refusals of a device without the capability.
#include "connect_fixture.h"
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_custom_sound.h"
#include "device/commands/detect/ai_detect.h"
#include "device/commands/detect/ai_detect_v2.h"
#include "device/commands/detect/ai_human_commands.h"
#include "device/commands/detect/alarm_command.h"
#include "device/commands/detect/fire_smoke_command.h"
#include "device/commands/detect/plan_command.h"
#include "device/commands/detect/vehicle_detection_command.h"
#include "device/commands/params_command.h"
#include "device/records/param_result.h"
#include "device/records/status_result.h"

namespace device::connect_test {
namespace detect_sim {

using namespace std::chrono_literals;

// Must equal fire_app_code in the DETA entry below. The JSON is a raw literal and repeats the text
// by hand, as does the command text expected after controlSmoke, so change all three together.
constexpr const char* kAppCode = "FIRESMOKE12345";

// Four devices, each for one kind of answer. DETA carries the capability flags and the detection
// families, DETB has none of them, and DETL and DETD leave one key out of their replies,
// humanDetection and DistanceAdjust. DETD also starts with humanDetection 2, which a later test
// expects to see sent back. On DETA support_mode_AiDetect is "0", yet the tests expect an aiDetect
// object there and none on DETB, where the key is absent.
nlohmann::json detectFixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "DETA", "password": "pw",
     "status": {"support_humanDetect": "1", "support_humanoidFrame": "1", "support_humanoid_zoom": "1",
                "support_voiceTypedef": "1", "support_mode_AiDetect": "0", "support_fire_smoke": "1",
                "support_mutil_sensor_stream": "1"},
     "families": {"trans_cmd_string.cgi": {"detect": {"ai_v2": 1, "vehicle": 1, "fire_app_code": "FIRESMOKE12345"}}}},
    {"id": "DETB", "password": "pw", "status": {"alias": "plain"}},
    {"id": "DETL", "password": "pw", "families": {"trans_cmd_string.cgi": {"withoutKeys": ["humanDetection"]}}},
    {"id": "DETD", "password": "pw", "params": {"humanDetection": "2"},
     "families": {"trans_cmd_string.cgi": {"withoutKeys": ["DistanceAdjust"]}}}
  ]})");
}

// Words as the protocol joins them: for n = 1..count, "&" (not before the first),
// key n "=" value n.
std::string numberedPairs(const std::string& key, const std::vector<int64_t>& values, int firstNumber = 1) {
  // An empty list gives an empty text. There is no closing "&", so callers add their own where the
  // command needs one. With firstNumber 0, key "pd_reign" and values 0 and 3 the result is
  // "pd_reign0=0&pd_reign1=3".
  std::string text;
  for (size_t i = 0; i < values.size(); ++i)
    text += (i ? "&" : "") + key + std::to_string(firstNumber + static_cast<int>(i)) + "=" + std::to_string(values[i]);
  return text;
}

// Plan words starting at minute `seed` (at most 1499: a device refuses other words).
std::vector<int64_t> planWords(int64_t seed) {
  std::vector<int64_t> words;
  // Every third word, the first included, is -1, so the bare seed never appears. Seed 300 gives
  // -1, 4396, 8492, -1, 16684 and so on. Read-back checks must therefore pick an index that is no
  // multiple of 3; at the others all seeds look alike and a mixed-up plan would pass.
  for (int i = 0; i < 21; ++i) words.push_back(i % 3 == 0 ? -1 : seed + i * 4096);
  return words;
}

// One simulator serves the whole suite, so what one test writes to a device is still there for the
// next. A test takes a device from connected(), runs a command through ok(), then either compares
// the text the simulator logged, through lastCommand(), or reads the setting back and checks the
// layer's fields. Tests that compare with earlier contents have to read those first instead of
// assuming a fresh device.
class DetectSimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(detectFixture()); }
  static void TearDownTestSuite() { stopCamsim(); }
  void SetUp() override {
    ConnectFixture::SetUp();
    // The list repeats the ids of detectFixture, since the init strings are kept by id. A device
    // added to the fixture needs its entry here too.
    for (const char* group : {"DETA", "DETB", "DETL", "DETD"})
      ClientIdentitySettings::current().initStrings[group] = camsim_->initString();
  }

  // Connects and then waits for a status reply before handing the device out, because the AI layer
  // makes its feature objects from that status. The checks are EXPECT, as ASSERT cannot be used in
  // a function that returns a value; after a failure the device is still returned, so tests assert
  // the objects they dereference.
  std::shared_ptr<CameraDevice> connected(const std::string& id) {
    auto device = session(id, "pw");
    EXPECT_EQ(connect(*device), CameraConnectState::connected) << id;
    // value_or(nullptr) folds a missing result and a null status into one failure.
    EXPECT_TRUE(await(device->layer<AICommand>()->getStatus(false, std::nullopt, 0s)).value_or(nullptr));
    return device;
  }
  // The text of the device's last command starting with `prefix`.
  std::string lastCommand(const std::string& device, const std::string& prefix) {
    const auto found = commandsWith(device, prefix, 20000);
    // Walks from the end, so that the newest match wins when a test sends the same command several
    // times. The text is checked against the prefix once more, and an empty string comes back when
    // nothing fits, which then shows up as a mismatch in the caller's comparison.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      const std::string text = it->value("command", "");
      if (text.starts_with(prefix)) return text;
    }
    return {};
  }
  // A task that gives no result counts as false. EXPECT_FALSE(ok(...)) thus shows that a command
  // did not succeed, but not whether it was refused or went unanswered.
  bool ok(QCoro::Task<bool>&& task) { return await(std::move(task)).value_or(false); }
};

// Runs a table of commands on one device and compares each whole logged text, so a changed order,
// an extra field or a lost "&" fails as well as a wrong value.
TEST_F(DetectSimTest, TheDeviceReceivesTheProtocolsTexts) {
  auto device = connected("DETA");
  auto& plans = *device->layer<PlanCommand>();
  auto& alarm = *device->layer<AlarmCommand>();
  auto& ai = *device->layer<AICommand>();
  // Both objects are dereferenced inside the table's lambdas, so the test has to stop here if the
  // status did not produce them.
  ASSERT_TRUE(ai.aiDetect && ai.customSound);
  auto* vehicle = vehicleDetectionCommand(*device->layer<CameraCommand>());
  ASSERT_TRUE(vehicle);
  const auto words = planWords(300);
  // The type is 2 in all 21 slots; the interleaved text below has that 2 written into it.
  const auto types = std::vector<int64_t>(21, 2);
  const auto intervals = planWords(60);
  std::vector<int64_t> rows;
  // Eighteen rows holding 0, 3, 6 up to 51, all different, so a row sent under the wrong number is
  // noticed.
  for (int i = 0; i < 18; ++i) rows.push_back(i * 3);
  // Seven days with three parts each make 21 fields, from schedule_sun_0 to schedule_sat_2. Each
  // starts with "&", so the text can follow schedule_enable=1 directly.
  std::string unarmedSlots;
  for (const char* day : {"sun", "mon", "tue", "wed", "thu", "fri", "sat"})
    for (int part = 0; part < 3; ++part) unarmedSlots += std::string("&schedule_") + day + "_" + std::to_string(part) + "=0";
  // Also 21 fields with a leading "&", but numbered from 1, to follow unarmedSlots.
  std::string defensePlans;
  for (int n = 1; n <= 21; ++n) defensePlans += "&defense_plan" + std::to_string(n) + "=0";
  // The work-mode command sends the three values of a slot side by side instead of one list after
  // another, so numberedPairs does not fit. The text begins
  // "mode_plan1=-1&mode_type1=2&wake_interval1=-1&mode_plan2=4396&mode_type2=2&wake_interval2=4156".
  std::string interleaved;
  for (size_t i = 0; i < 21; ++i)
    interleaved += (i ? "&" : "") + std::string("mode_plan") + std::to_string(i + 1) + "=" + std::to_string(words[i]) +
                   "&mode_type" + std::to_string(i + 1) + "=2&wake_interval" + std::to_string(i + 1) + "=" +
                   std::to_string(intervals[i]);

  struct Case {
    const char* what;
    // Held as a function so that the command starts only when the loop reaches its row. The
    // lambdas capture the locals above by reference, which works because those outlive the table.
    std::function<QCoro::Task<bool>()> run;
    // Has to be long enough to exclude other commands of the same family: cmd=2017 is shared by
    // several plans, and only the command number after it tells them apart.
    std::string prefix;    // finds the logged command
    std::string expected;  // the whole text
  };
  const std::vector<Case> cases = {
      {"continuous recording plan, switch 1", [&] { return plans.setReocrdPlan(1, words); },
       "trans_cmd_string.cgi?cmd=2017&command=3&",
       "trans_cmd_string.cgi?cmd=2017&command=3&mark=212&" + numberedPairs("record_plan", words) +
           "&record_plan_enable=1&"},
      {"work-mode plan interleaved", [&] { return plans.setWorkModePlan(1, types, words, intervals); },
       "trans_cmd_string.cgi?cmd=2017&command=14&mark=212&",
       "trans_cmd_string.cgi?cmd=2017&command=14&mark=212&" + interleaved + "&mode_switch_plan_enable=1&"},
      {"AOV plan, both switches 0", [&] { return plans.setAovRecordPlan(words); },
       "trans_cmd_string.cgi?cmd=2017&command=25&",
       "trans_cmd_string.cgi?cmd=2017&command=25&mark=212&" + numberedPairs("time_lapse_record_plan", words) +
           "&time_lapse_record_plan_enable=0&record_plan_enable=0&"},
      {"zone write command 2", [&] { return plans.setAlarmCustomeZone(2, rows, 0); },
       "trans_cmd_string.cgi?cmd=2123&command=2&",
       "trans_cmd_string.cgi?cmd=2123&command=2&sensor=0&" + numberedPairs("pd_reign", rows, 0) + "&"},
      {"zone write command 10", [&] { return plans.setAlarmCustomeZone(10, rows, 1); },
       "trans_cmd_string.cgi?cmd=2123&command=10&",
       "trans_cmd_string.cgi?cmd=2123&command=10&sensor=1&" + numberedPairs("md_reign", rows, 0) + "&"},
      {"alarm parameters without a video length", [&] { return alarm.getAlarmParam(1); },
       "trans_cmd_string.cgi?cmd=2106&command=8&", "trans_cmd_string.cgi?cmd=2106&command=8&"},
      {"set_alarm.cgi unarmed, no video length", [&] { return alarm.setAlarmMotionDetection(false, 5); },
       "set_alarm.cgi?",
       "set_alarm.cgi?enable_alarm_audio=0&motion_armed=0&motion_sensitivity=5&input_armed=1&ioin_level=0&iolinkage=0&"
       "ioout_level=0&preset=0&mail=0&snapshot=1&record=1&upload_interval=0&schedule_enable=1" +
           unarmedSlots + defensePlans + "&"},
      {"setPriPush with nothing known reads the device first (it reports no length: the short form)", [&] {
         // The getAlarmParam(1) row above may already have filled these fields, and with known
         // values there would be no reason to read first. The expected short form also needs a
         // device that holds no length yet, so this row has to run before the alarm round-trip
         // test, which stores 30 and 20 on the same device.
         alarm.pirPushEnable.reset();  // nothing learned
         alarm.pirPushVideoEnable.reset();
         alarm.pirCloudVideoDuration.reset();
         alarm.autoRecordVideoMode.reset();
         return alarm.setPriPush(std::nullopt);
       },
       "trans_cmd_string.cgi?cmd=2106&command=9&",
       "trans_cmd_string.cgi?cmd=2106&command=9&pirPushSwitch=1&pirPushSwitchVideo=1&"},
      {"setPriDetection with the empty parameter", [&] { return alarm.setPriDetection(3); },
       "trans_cmd_string.cgi?cmd=2106&command=4&",
       "trans_cmd_string.cgi?cmd=2106&command=4&humanDetection=3&&mark=123456789&"},
      {"vehicle frame switch", [&] { return vehicle->setVehicleDetectionIsFrameOid(0); },
       "trans_cmd_string.cgi?cmd=4600&command=1&", "trans_cmd_string.cgi?cmd=4600&command=1&enable=1&frame_oid=0&"},
      {"V2 sensitivity without a closing &", [&] { return ai.aiDetectV2->setAIHumanDetectionSensitivity(4); },
       "trans_cmd_string.cgi?cmd=4500&command=11&", "trans_cmd_string.cgi?cmd=4500&command=11&sensitivity=4"},
      {"V2 area of a four-point polygon",
       [&] {
         // Four corners are used and points 5 and 6 are filled with zeros. The expected command
         // holds this text unchanged, again without a closing "&".
         return ai.aiDetectV2->setAIAreaDetectionArea(
             "area_x_1=10&area_y_1=10&area_x_2=90&area_y_2=10&area_x_3=90&area_y_3=90&area_x_4=10&area_y_4=90&"
             "area_x_5=0&area_y_5=0&area_x_6=0&area_y_6=0");
       },
       "trans_cmd_string.cgi?cmd=4500&command=19&",
       "trans_cmd_string.cgi?cmd=4500&command=19&area_x_1=10&area_y_1=10&area_x_2=90&area_y_2=10&area_x_3=90&"
       "area_y_3=90&area_x_4=10&area_y_4=90&area_x_5=0&area_y_5=0&area_x_6=0&area_y_6=0"},
      {"AI plan with its prefix", [&] { return ai.aiDetect->configAiDetectPlan(17, words); },
       "trans_cmd_string.cgi?cmd=2017&command=17&",
       "trans_cmd_string.cgi?cmd=2017&command=17&mark=1&" + numberedPairs("line_cross_plan", words) +
           "&line_cross_plan_enable=1&"},
      {"alarm sound switched off", [&] { return ai.customSound->setVoiceInfo("http://x/a.mp3", "a.mp3", 0, 2, false); },
       "trans_cmd_string.cgi?cmd=2135&command=0&switch=0&",
       "trans_cmd_string.cgi?cmd=2135&command=0&switch=0&voicetype=2&playtimes=3&"},
      {"alarm sound with an empty URL", [&] { return ai.customSound->setVoiceInfo("", "door.mp3", 1, 2, true); },
       "trans_cmd_string.cgi?cmd=2135&command=0&urlJson=",
       "trans_cmd_string.cgi?cmd=2135&command=0&urlJson={}&filename=door.mp3&switch=1&voicetype=2&play=1&"
       "playtimes=3&"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rest; c.what names the row.
  for (const Case& c : cases) {
    EXPECT_TRUE(ok(c.run())) << c.what;
    EXPECT_EQ(lastCommand("DETA", c.prefix), c.expected) << c.what;
  }
}

// Each plan is written with its own seed and all writes come before the first read. A plan stored
// in another's place would come back with the wrong hundreds.
TEST_F(DetectSimTest, PlansAndZonesRoundTripThroughTheDevice) {
  auto device = connected("DETA");
  auto& plans = *device->layer<PlanCommand>();
  const auto words = planWords(100);

  ASSERT_TRUE(ok(plans.setMotionAlarmPlan(1, words)));
  ASSERT_TRUE(ok(plans.setDetectionReocrdPlan(0, planWords(200))));
  ASSERT_TRUE(ok(plans.setReocrdPlan(1, planWords(300))));
  // The types come before the plan words: type 1 in all slots, words from seed 400, wake interval
  // 30 in all slots.
  ASSERT_TRUE(ok(plans.setWorkModePlan(1, std::vector<int64_t>(21, 1), planWords(400), std::vector<int64_t>(21, 30))));
  ASSERT_TRUE(ok(plans.setAovRecordPlan(planWords(500))));
  ASSERT_TRUE(ok(plans.getMotionAlarmPlan()));
  ASSERT_TRUE(ok(plans.getDetectionReocrdPlan()));
  ASSERT_TRUE(ok(plans.getReocrdPlan()));
  ASSERT_TRUE(ok(plans.getWorkModePlan()));
  ASSERT_TRUE(ok(plans.getAovRecordPlan()));
  EXPECT_EQ(plans.motionAlarmPlanData->value("motion_push_enable"), "1");
  // Keys count from 1 and the vector from 0, so plan2 is words[1], here 100 + 4096 = 4196.
  EXPECT_EQ(plans.motionAlarmPlanData->value("motion_push_plan2"), std::to_string(words[1]));
  EXPECT_EQ(plans.motionAlarmPlanData->value("type"), "2");
  EXPECT_EQ(plans.detectionRecordPlanData->value("motion_record_enable"), "0");
  // The last slot, 200 + 20 * 4096 = 82120, shows that the list was not cut short.
  EXPECT_EQ(plans.detectionRecordPlanData->value("motion_record_plan21"), std::to_string(planWords(200)[20]));
  EXPECT_EQ(plans.realTimeRecordPlanData->value("record_plan_enable"), "1");  // the AOV write kept its own switch
  EXPECT_EQ(plans.workModePlanData->value("wake_interval7"), "30");
  // Slot 5 is index 4: 400 + 4 * 4096 = 16784.
  EXPECT_EQ(plans.workModePlanData->value("mode_plan5"), std::to_string(planWords(400)[4]));
  EXPECT_EQ(plans.aovRecordPlanData->value("time_lapse_record_plan_enable"), "0");
  EXPECT_EQ(plans.aovRecordPlanData->value("time_lapse_record_plan3"), std::to_string(planWords(500)[2]));

  // What another lens and another kind hold before the write (another case of this
  // suite may have written them; never written, every cell is watched).
  ASSERT_TRUE(ok(plans.getAlarmCustomeZone(3, 0)));
  // Kept as a copy, because the next zone read fills the same customeZoneData. Reads with command
  // 3 give the pd_reign rows that command 2 writes; reads with command 1 give the md_reign rows.
  const std::string otherLens = plans.customeZoneData->value("pd_reign0");
  ASSERT_TRUE(ok(plans.getAlarmCustomeZone(1, 1)));
  const std::string otherKind = plans.customeZoneData->value("md_reign0");
  // Without this, two missing values would compare equal later and the check that other zones are
  // untouched would prove nothing.
  EXPECT_FALSE(otherLens.empty());
  EXPECT_FALSE(otherKind.empty());
  std::vector<int64_t> rows(18, 0);
  // The first row has its low 22 bits set, 4194303 in decimal, which is the form the device
  // returns. Together with the 5 in row 17 this covers both ends of the numbering from 0.
  rows[0] = 0x3FFFFF;
  rows[17] = 5;
  // Writes the pd kind for sensor 1 only. The two baselines differ from it in one respect each:
  // same kind with sensor 0, and same sensor with the md kind.
  ASSERT_TRUE(ok(plans.setAlarmCustomeZone(2, rows, 1)));
  ASSERT_TRUE(ok(plans.getAlarmCustomeZone(3, 1)));
  EXPECT_EQ(plans.customeZoneData->value("pd_reign0"), std::to_string(0x3FFFFF));
  EXPECT_EQ(plans.customeZoneData->value("pd_reign17"), "5");
  ASSERT_TRUE(ok(plans.getAlarmCustomeZone(3, 0)));  // another lens keeps its own zone
  EXPECT_EQ(plans.customeZoneData->value("pd_reign0"), otherLens);
  ASSERT_TRUE(ok(plans.getAlarmCustomeZone(1, 1)));  // and another kind
  EXPECT_EQ(plans.customeZoneData->value("md_reign0"), otherKind);

  // The AI plans (mark=1) are apart from the camera plans of the same number.
  auto& ai = *device->layer<AICommand>();
  // Number 14 is also the work-mode plan's command number. Only the mark in the text separates
  // them, 1 here and 212 there.
  ASSERT_TRUE(ok(ai.aiDetect->configAiDetectPlan(14, planWords(700))));
  ASSERT_TRUE(ok(ai.aiDetect->getAiDetectPlan(14)));
  EXPECT_EQ(ai.aiDetect->areaIntrusionPlanData->value("region_entry_plan_enable"), "1");
  EXPECT_EQ(ai.aiDetect->areaIntrusionPlanData->value("region_entry_plan2"), std::to_string(planWords(700)[1]));
  ASSERT_TRUE(ok(plans.getWorkModePlan()));
  // Still 16784 from seed 400; had the AI write landed on the camera plan, this would be 700 +
  // 16384 = 17084.
  EXPECT_EQ(plans.workModePlanData->value("mode_plan5"), std::to_string(planWords(400)[4]));
  // Written through the AI layer as kind 12 and read back through the fire command, so the two
  // have to address the same plan on the device. Slot 21 is 800 + 81920 = 82720.
  ASSERT_TRUE(ok(ai.aiDetect->configAiDetectPlan(12, planWords(800))));
  auto* fire = fireSmokeCommand(*device->layer<CameraCommand>());
  ASSERT_TRUE(fire);
  ASSERT_TRUE(ok(fire->getFireSmokePlan()));
  EXPECT_EQ(fire->firePlanData->value("fire_plan21"), std::to_string(planWords(800)[20]));
  // A write the device refuses: a plan word that is no number cannot be built, so the
  // device sees none; a write to a kind it does not know answers "result" -1.
  EXPECT_FALSE(ok(ai.aiDetect->configAiDetectPlan(22, planWords(1))));
}

TEST_F(DetectSimTest, AlarmSettingsRoundTripThroughTheDevice) {
  auto device = connected("DETA");
  auto& alarm = *device->layer<AlarmCommand>();
  ASSERT_TRUE(ok(alarm.setAlarmMotionDetection(true, 7, 30)));
  // The two levels of "no value", no result from the wait and a result without parameters, become
  // one empty optional, which the next line tests.
  const auto params = await(device->layer<ParamsCommand>()->getParams(false, 0s)).value_or(std::nullopt);
  ASSERT_TRUE(params && params->alarmMotionParam);
  EXPECT_EQ(params->alarmMotionParam->alarm_motion_armed, "1");
  EXPECT_EQ(params->alarmMotionParam->alarm_motion_sensitivity, "7");
  EXPECT_EQ(params->alarmMotionParam->cloudVideoDuration, "30");

  // The arguments are length, push switch, video push switch and recording mode. The two switches
  // get opposite values so that swapping them would show.
  ASSERT_TRUE(ok(alarm.setPriPush(20, false, true, 2)));
  // Cleared so that the checks below cannot pass on values the write left in the object.
  alarm.pirPushEnable.reset();
  alarm.pirCloudVideoDuration.reset();
  ASSERT_TRUE(ok(alarm.getAlarmParam(1)));
  EXPECT_EQ(alarm.pirPushEnable, false);
  EXPECT_EQ(alarm.pirPushVideoEnable, true);
  EXPECT_EQ(alarm.pirCloudVideoDuration, 20);
  EXPECT_EQ(alarm.autoRecordVideoMode, 2);
  // The short form leaves the device's length as it was.
  ASSERT_TRUE(ok(alarm.setPriPush(-1, true)));
  // The fields are not reset this time; the stored time of the last alarm read is cleared before
  // asking again. The length expected afterwards is the 20 of the earlier write, not the -1 just
  // passed.
  alarm._alarmParamTime = 0;
  ASSERT_TRUE(ok(alarm.getAlarmParam(1)));
  EXPECT_EQ(alarm.pirPushEnable, true);
  EXPECT_EQ(alarm.pirCloudVideoDuration, 20);

  // These three setters share one command, and each sends the values already known along with its
  // own. The last therefore carries 4, 2 and 1 together, which is the text checked next.
  ASSERT_TRUE(ok(alarm.setPriDetection(4)));
  ASSERT_TRUE(ok(alarm.setDetectionRange(2)));
  ASSERT_TRUE(ok(alarm.setHuanoidDetection(1)));
  EXPECT_EQ(lastCommand("DETA", "trans_cmd_string.cgi?cmd=2106&command=4&humanDetection=4&DistanceAdjust=2&"),
            "trans_cmd_string.cgi?cmd=2106&command=4&humanDetection=4&DistanceAdjust=2&HumanoidDetection=1&");
  // All three are emptied, so a single getDetectionRange has to bring back every one of them.
  alarm.pirLevel.reset();
  alarm.distanceAdjust.reset();
  alarm.humanoidDetection.reset();
  ASSERT_TRUE(ok(alarm.getDetectionRange()));
  EXPECT_EQ(alarm.pirLevel, 4);
  EXPECT_EQ(alarm.distanceAdjust, 2);
  EXPECT_EQ(alarm.humanoidDetection, 1);

  ASSERT_TRUE(ok(alarm.setHumanDetectionLevel(3)));
  alarm.humanLevel.reset();
  ASSERT_TRUE(ok(alarm.getHumanDetectionLevel()));
  EXPECT_EQ(alarm.humanLevel, 3);
}

// A read that succeeds but leaves a value out: the value is not known, and a write that
// would send it back sends nothing (the PIR level as 0 switches detection off, a distance
// of 0 changes what the camera holds). What the reply carried goes back as it was.
TEST_F(DetectSimTest, AWriteNeverSendsBackAValueTheReadLeftOut) {
  // Command 4 is the write; command 3, looked for below, is the read that has to come before it.
  constexpr const char* kWrite = "trans_cmd_string.cgi?cmd=2106&command=4&";
  struct Case {
    const char* id;
    std::function<QCoro::Task<bool>(AlarmCommand&)> write;
    const char* sent;  // the write's text, or "" when nothing may go out
  };
  // DETL never reports the PIR level, so neither setter can fill its text. DETD reports level 2
  // but no distance: the humanoid switch would have to send the distance and stays unsent, while
  // setDetectionRange brings the distance itself and goes out with the 2 that was read.
  const Case cases[] = {
      {"DETL", [](AlarmCommand& a) { return a.setDetectionRange(3); }, ""},
      {"DETL", [](AlarmCommand& a) { return a.setHuanoidDetection(1); }, ""},
      {"DETD", [](AlarmCommand& a) { return a.setHuanoidDetection(1); }, ""},
      {"DETD", [](AlarmCommand& a) { return a.setDetectionRange(3); },
       "trans_cmd_string.cgi?cmd=2106&command=4&humanDetection=2&DistanceAdjust=3&"},
  };
  for (const Case& c : cases) {
    auto device = connected(c.id);
    auto& alarm = *device->layer<AlarmCommand>();
    // Marked after connecting, so that the searches below concern this case's commands and not
    // those of the login or of an earlier case with the same id.
    camsim_->markLog();
    // An empty text in the table means that the setter must report failure too, not just stay
    // silent.
    EXPECT_EQ(ok(c.write(alarm)), c.sent[0] != 0) << c.id << " " << c.sent;
    EXPECT_FALSE(commandsWith(c.id, "trans_cmd_string.cgi?cmd=2106&command=3&").empty()) << c.id;  // read first
    if (c.sent[0]) {
      EXPECT_EQ(lastCommand(c.id, kWrite), c.sent) << c.id;
    } else {
      EXPECT_TRUE(commandsWith(c.id, kWrite).empty()) << c.id;
    }
  }
}

TEST_F(DetectSimTest, HumanAndSoundFeaturesRoundTripThroughTheDevice) {
  auto device = connected("DETA");
  auto& ai = *device->layer<AICommand>();
  // These objects exist only when the status flags call for them, and all four are dereferenced
  // below.
  ASSERT_TRUE(ai.humanTracking && ai.humanFraming && ai.humanZoom && ai.customSound);
  ASSERT_TRUE(ok(ai.humanFraming->setHumanFraming(1)));
  ASSERT_TRUE(ok(ai.humanZoom->setHumanZoom(1)));
  // Set to the opposite of what was written, so the 1 expected below can only come from the read.
  ai.humanFraming->humanFrameEnable = 0;
  ASSERT_TRUE(ok(ai.humanFraming->getHumanFraming()));
  EXPECT_EQ(ai.humanFraming->humanFrameEnable, 1);
  ASSERT_TRUE(ok(ai.humanZoom->getHumanZoom()));
  EXPECT_EQ(ai.humanZoom->humanZoomEnable, 1);

  ASSERT_TRUE(ok(ai.humanTracking->setHumanTracking(1)));
  std::vector<int> reported;
  // The callback is what later receives the pushed status; the enable state goes into
  // humanTrackingEnable.
  ASSERT_TRUE(ok(ai.humanTracking->getHumanTracking([&](int status) { reported.push_back(status); })));
  EXPECT_EQ(ai.humanTracking->humanTrackingEnable, 1);
  // A report the device sends unasked reaches the tracking listener.
  ASSERT_TRUE(camsim_->control({{"cmd", "push"}, {"device", "DETA"}, {"reply_id", 0x60D1},
                                {"text", "var cmd=2127;\r\nvar command=1;\r\nvar track_status=2;\r\n"}}));
  // The push arrives on its own, with no task to await, so the event loop has to run until the
  // listener has been called.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 20000));
  // The object has to keep the pushed 2 itself besides passing it to the listener.
  EXPECT_EQ(ai.humanTracking->humanTrackStatus, 2);

  // The arguments are URL, file name, switch, voice type and play flag. Type 4 is not used by the
  // command-text test, which writes type 2.
  ASSERT_TRUE(ok(ai.customSound->setVoiceInfo("http://sounds.example.invalid/bark.mp3", "bark.mp3", 1, 4, false)));
  ASSERT_TRUE(ok(ai.customSound->getVoiceInfo(4)));
  EXPECT_EQ(ai.customSound->soundData->value("url"), "http://sounds.example.invalid/bark.mp3");
  EXPECT_EQ(ai.customSound->soundData->value("filename"), "bark.mp3");
  EXPECT_EQ(ai.customSound->soundData->value("switch"), "1");
  // No play count was passed; setVoiceInfo adds the 3 itself, as the expected texts of the first
  // test show.
  EXPECT_EQ(ai.customSound->soundData->value("playtimes"), "3");
  ASSERT_TRUE(ok(ai.customSound->setVoiceInfo("", "", 0, 4, false)));
  ASSERT_TRUE(ok(ai.customSound->getVoiceInfo(4)));
  EXPECT_EQ(ai.customSound->soundData->value("switch"), "0");
  // No test here writes type 5, so a URL found there would have leaked from another type.
  ASSERT_TRUE(ok(ai.customSound->getVoiceInfo(5)));  // each voice type has its own
  EXPECT_EQ(ai.customSound->soundData->value("url"), "");
}

TEST_F(DetectSimTest, AiRulesVehicleAndFireRoundTripThroughTheDevice) {
  auto device = connected("DETA");
  auto& ai = *device->layer<AICommand>();
  ASSERT_TRUE(ok(ai.aiDetect->setAiDetectData(3, R"({"enable":1,"sensitive":2,"areaframe":[{"x":1,"y":2}]})")));
  ASSERT_TRUE(ok(ai.aiDetect->getAiDetectData(3)));
  ASSERT_TRUE(ai.aiDetect->aiConfigMap);
  // The rule comes back as real JSON, with numbers and a nested array, whereas the V2 maps below
  // hold strings such as "80".
  EXPECT_EQ(ai.aiDetect->aiConfigMap->value("sensitive", 0), 2);
  EXPECT_EQ((*ai.aiDetect->aiConfigMap)["areaframe"][0]["y"], 2);
  EXPECT_FALSE(ok(ai.aiDetect->setAiDetectData(3, "[1]")));  // the device takes objects only
  ASSERT_TRUE(ok(ai.aiDetect->getAiDetectData(4)));
  // Rule 4 was never written. The default of -1 tells a reply without "enable" from one that
  // really says 0.
  EXPECT_EQ(ai.aiDetect->aiConfigMap->value("enable", -1), 0);

  AiDetectV2& v2 = *ai.aiDetectV2;
  ASSERT_TRUE(ok(v2.checkNewAIServiceSupport()));
  ASSERT_TRUE(ok(v2.setAIHumanDetectionEnable(1)));
  // The setter updates the flag at once; the same check after getAIAllDetectionSwitchStatus shows
  // that the device agrees.
  EXPECT_EQ(v2.supportAIDetectionHuman, true);
  ASSERT_TRUE(ok(v2.setAIHumanDetectionAlarmSoundVolume(80)));
  ASSERT_TRUE(ok(v2.setAIVehicleDetectionSensitivity(3)));
  ASSERT_TRUE(ok(v2.setAIPackageDetectionArea("area_x_1=5&area_y_1=6&area_x_2=50&area_y_2=60")));
  ASSERT_TRUE(ok(v2.setAIAreaDetectionDetectType(5)));
  ASSERT_TRUE(ok(v2.getAIAllDetectionSwitchStatus()));
  EXPECT_EQ(v2.supportAIDetectionHuman, true);
  // Writing the vehicle sensitivity above must not switch vehicle detection on.
  EXPECT_EQ(v2.supportAIDetectionCar, false);
  ASSERT_TRUE(ok(v2.getAIHumanDetectionParams()));
  EXPECT_EQ(v2.aiV2HumanConfigMap->value("alarm_sound_volume"), "80");
  ASSERT_TRUE(ok(v2.getAIVehicleDetectionParams()));
  EXPECT_EQ(v2.aiV2VehicleConfigMap->value("sensitivity"), "3");
  ASSERT_TRUE(ok(v2.getAIPackageDetectionParams()));
  EXPECT_EQ(v2.aiV2PackageConfigMap->value("area_y_2"), "60");
  ASSERT_TRUE(ok(v2.getAIAreaDetectionParams()));
  // The area detection settings are kept in aiV2NearbyConfigMap; there is no map named after the
  // setter.
  EXPECT_EQ(v2.aiV2NearbyConfigMap->value("detect_type"), "5");

  auto* vehicle = vehicleDetectionCommand(*device->layer<CameraCommand>());
  ASSERT_TRUE(ok(vehicle->setVehicleDetectionIsEnable(1)));
  ASSERT_TRUE(ok(vehicle->setVehicleDetectionIsFrameOid(1)));
  // Both fields are turned to false first, so the true values below have to come from the device's
  // reply.
  vehicle->isEnableVehicleDetection = false;
  vehicle->isEnableVehicleDetectionFrameOid = false;
  ASSERT_TRUE(ok(vehicle->getVehicleDetectionParam()));
  EXPECT_TRUE(vehicle->isSupportVehicleDetection);
  EXPECT_TRUE(vehicle->isEnableVehicleDetection);
  EXPECT_TRUE(vehicle->isEnableVehicleDetectionFrameOid);
  EXPECT_EQ(vehicle->vehicleDetectionSensitive, 2);

  auto* fire = fireSmokeCommand(*device->layer<CameraCommand>());
  // The code is static and shared by all FireSmokeCommand objects, so the right one must be put
  // back before any later command.
  FireSmokeCommand::setApplicationCode("WRONGCODE12345");
  EXPECT_FALSE(ok(fire->controlSmoke(1, 2, 0, 1)));  // the device refuses another application's code
  FireSmokeCommand::setApplicationCode(kAppCode);
  // In the text the 2 goes out as smoke_sensitivity and the 0 as fire_type. The place and the
  // enable switch are both 1 here, so this call would not reveal those two being swapped.
  EXPECT_TRUE(ok(fire->controlSmoke(1, 2, 0, 1)));
  EXPECT_EQ(fire->fireEnable, 1);
  EXPECT_EQ(lastCommand("DETA", "trans_cmd_string.cgi?cmd=2206&command=1&"),
            "trans_cmd_string.cgi?cmd=2206&command=1&smoke_sensitivity=2&fire_type=0&fire_place=1&fire_enable=1&"
            "appCode=FIRESMOKE12345&");
}

TEST_F(DetectSimTest, ADeviceWithoutTheCapabilitiesRefuses) {
  // Does not use connected(), so nothing here asks for the status explicitly; the test relies on
  // the queries that follow login.
  auto device = session("DETB", "pw");
  ASSERT_EQ(connect(*device), CameraConnectState::connected);
  auto& ai = *device->layer<AICommand>();
  // The queries after login run the AI layer's status query, which makes the V2 object.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ai.aiDetectV2 != nullptr; }, 20000));
  // None of the matching flags is in DETB's status, so these stay null, unlike the V2 object,
  // which is made anyway and has to find out by asking.
  EXPECT_FALSE(ai.humanTracking || ai.customSound || ai.aiDetect);
  ASSERT_TRUE(ai.aiDetectV2);
  EXPECT_FALSE(ok(ai.aiDetectV2->checkNewAIServiceSupport()));
  EXPECT_FALSE(ai.aiDetectV2->supportAIDetection);
  EXPECT_FALSE(ok(ai.aiDetectV2->getAIHumanDetectionParams()));
  // Objects the flags did not call for still meet a device that answers "result=-1".
  HumanTracking tracking(*device);
  EXPECT_FALSE(ok(tracking.setHumanTracking(1)));
  CustomSound sound(*device);
  EXPECT_FALSE(ok(sound.getVoiceInfo(1)));
  AiDetect rules(*device);
  EXPECT_FALSE(ok(rules.getAiDetectData(0)));
  // The right code is set, so the refusal below comes from the device's missing capability and not
  // from a wrong code.
  FireSmokeCommand::setApplicationCode(kAppCode);
  FireSmokeCommand fire(*device);
  EXPECT_FALSE(ok(fire.controlSmoke(1, 1, 1, 1)));
  // The fire accessor returns null on such a device. The vehicle accessor still gives an object,
  // whose read succeeds and reports no support, so callers have to check isSupportVehicleDetection
  // and not the pointer alone.
  EXPECT_FALSE(fireSmokeCommand(*device->layer<CameraCommand>()));
  auto* vehicle = vehicleDetectionCommand(*device->layer<CameraCommand>());
  ASSERT_TRUE(ok(vehicle->getVehicleDetectionParam()));
  EXPECT_FALSE(vehicle->isSupportVehicleDetection);
  EXPECT_FALSE(ok(vehicle->setVehicleDetectionIsEnable(1)));
}

}  // namespace detect_sim
}  // namespace device::connect_test
