// The plan, alarm and AI detection families against scripted replies: which reply
// completes which request, the fields each reply changes, the alarm-parameter
// interval on the fake clock, the AI objects a status makes, and the texts refused
// before anything is written.
#include <QCoroTask>
#include <gtest/gtest.h>

#include "core/fake_clock.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_custom_sound.h"
#include "device/commands/detect/ai_detect.h"
#include "device/commands/detect/ai_detect_v2.h"
#include "device/commands/detect/ai_human_commands.h"
#include "device/commands/detect/alarm_command.h"
#include "device/commands/detect/fire_smoke_command.h"
#include "device/commands/detect/plan_command.h"
#include "device/commands/detect/vehicle_detection_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/records/status_result.h"
#include "device/scoped_device_state.h"
#include "fake_p2p_plugin.h"

namespace device {
namespace detect_command_test {

using namespace std::chrono_literals;
using engine::EncodableList;

constexpr int64_t kHandle = 7;
constexpr int kTrans = 0x60D1;

std::vector<int64_t> words(size_t count, int64_t first = 100) {
  std::vector<int64_t> list;
  for (size_t i = 0; i < count; ++i) list.push_back(first + static_cast<int64_t>(i));
  return list;
}

StatusResult statusOf(const std::string& text) {
  return StatusResult::fromReply({true, 0x6001, std::vector<uint8_t>(text.begin(), text.end()), -1});
}

class DetectCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::spinUntil([&] { return plugin_.listening(); }));
    device_ = CameraDevice::create("DET1", "cam", "pw", "C1", "1.0");
    device_->setClientPtr(kHandle);
    device_->p2pConnect().setP2PConnectState(ClientConnectState::CONNECT_STATUS_ONLINE);
    device_->setConnectState(CameraConnectState::connected);
    QCoro::waitFor(device_->p2pCommand().setCommandListener());
    testing::spin();
    plugin_.clearCalls();
  }

  template <typename T>
  std::shared_ptr<std::optional<T>> start(QCoro::Task<T>&& task) {
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    testing::spin();
    return slot;
  }
  // Runs the operation to its end without any reply coming.
  template <typename T>
  std::optional<T> unanswered(QCoro::Task<T>&& task) {
    auto slot = start(std::move(task));
    if (!slot->has_value()) {
      clock_.advance(6s);
      testing::spin();
    }
    return *slot;
  }

  std::vector<std::string> writes() const {
    std::vector<std::string> texts;
    for (const auto& call : plugin_.callsOf("client_write_cig"))
      texts.push_back(std::get<std::string>(std::get<EncodableList>(call.arguments)[1]));
    return texts;
  }
  std::string lastWrite() const {
    const auto texts = writes();
    return texts.empty() ? std::string() : texts.back();
  }
  void reply(const std::string& text, int id = kTrans) {
    plugin_.sendCommandText(kHandle, id, text);
    testing::spin();
  }

  template <typename Layer>
  Layer& layer() {
    return *device_->layer<Layer>();
  }

  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  engine::Engine engine_;
  testing::FakeP2PPlugin plugin_{engine_};
  testsupport::ScopedP2PWorld p2p_{engine_};
  std::shared_ptr<CameraDevice> device_;
};

TEST_F(DetectCommandTest, FiltersKeepRepliesApart) {
  auto& plans = layer<PlanCommand>();
  // A type-25 read reply never completes a type-2 read.
  auto read = start(plans.getMotionAlarmPlan());
  reply("cmd=2017;command=11;type=25;result=0;record_plan_enable=1;");
  EXPECT_FALSE(read->has_value());
  reply("cmd=2017;command=11;type=2;result=0;motion_push_enable=1;motion_push_plan1=5;");
  ASSERT_TRUE(read->has_value());
  EXPECT_TRUE(**read);
  ASSERT_TRUE(plans.motionAlarmPlanData);
  EXPECT_EQ(plans.motionAlarmPlanData->value("motion_push_plan1"), "5");
  EXPECT_FALSE(plans.aovRecordPlanData);

  // A read reply never completes a write; "status" 0 carries a write whatever "result" says.
  auto write = start(plans.setDetectionReocrdPlan(1, words(21)));
  reply("cmd=2017;command=11;type=1;result=0;motion_record_enable=1;");
  EXPECT_FALSE(write->has_value());
  reply("cmd=2017;command=1;status=0;result=-1;");
  ASSERT_TRUE(write->has_value());
  EXPECT_TRUE(**write);
  EXPECT_FALSE(plans.detectionRecordPlanData);  // writes keep no map

  // A reply holding only "command=11;" never completes zone read 1.
  auto zone = start(plans.getAlarmCustomeZone(1, 0));
  reply("cmd=2123;command=11;result=0;");
  EXPECT_FALSE(zone->has_value());
  reply("cmd=2123;command=1;result=0;md_reign0=7;");
  ASSERT_TRUE(zone->has_value());
  EXPECT_EQ(plans.customeZoneData->value("md_reign0"), "7");

  // Two outstanding cmd 2126 requests complete in the order they waited.
  layer<AICommand>().setCameraCommand(statusOf("support_humanoidFrame=1;support_humanoid_zoom=1;"));
  HumanFraming& framing = *layer<AICommand>().humanFraming;
  HumanZoom& zoom = *layer<AICommand>().humanZoom;
  auto first = start(framing.getHumanFraming());
  auto second = start(zoom.getHumanZoom());
  reply("cmd=2126;command=1;result=0;bHumanoidFrame=1;humanoid_zoom=0;");
  EXPECT_TRUE(first->has_value());
  EXPECT_FALSE(second->has_value());
  reply("cmd=2126;command=1;result=0;bHumanoidFrame=0;humanoid_zoom=1;");
  ASSERT_TRUE(second->has_value());
  EXPECT_EQ(framing.humanFrameEnable, 1);
  EXPECT_EQ(zoom.humanZoomEnable, 1);
}

TEST_F(DetectCommandTest, PlanReadsKeepOnlyRepliesWithTheirSwitchKey) {
  auto& plans = layer<PlanCommand>();
  auto read = start(plans.getMotionAlarmPlan());
  reply("cmd=2017;command=11;type=2;result=0;motion_push_enable=0;");
  EXPECT_TRUE(**read);
  ASSERT_TRUE(plans.motionAlarmPlanData);
  read = start(plans.getMotionAlarmPlan());
  reply("cmd=2017;command=11;type=2;result=-3;");
  EXPECT_FALSE(**read);
  EXPECT_TRUE(plans.motionAlarmPlanData->contains("motion_push_enable"));  // the earlier map stays
  // The AOV family takes either switch key.
  read = start(plans.getAovRecordPlan());
  reply("cmd=2017;command=11;type=25;result=0;record_plan_enable=0;");
  EXPECT_TRUE(**read);
  EXPECT_TRUE(plans.aovRecordPlanData);
  // A write answered with "result" 0 and no "status" succeeds; neither 0 fails.
  auto write = start(plans.setReocrdPlan(1, words(21)));
  reply("cmd=2017;command=3;result=0;");
  EXPECT_TRUE(**write);
  write = start(plans.setReocrdPlan(1, words(21)));
  reply("cmd=2017;command=3;status=1;result=-1;");
  EXPECT_FALSE(**write);
}

TEST_F(DetectCommandTest, ShortListsAreRefusedBeforeAnythingIsWritten) {
  auto& plans = layer<PlanCommand>();
  EXPECT_EQ(unanswered(plans.setReocrdPlan(1, words(20))), false);
  EXPECT_EQ(unanswered(plans.setAovRecordPlan(words(3))), false);
  EXPECT_EQ(unanswered(plans.setWorkModePlan(1, words(21), words(21), words(20))), false);
  EXPECT_EQ(unanswered(plans.setAlarmCustomeZone(0, words(17), 0)), false);
  layer<AICommand>().setCameraCommand(statusOf("support_mode_AiDetect=0;"));
  AiDetect& ai = *layer<AICommand>().aiDetect;
  EXPECT_EQ(unanswered(ai.configAiDetectPlan(14, words(20))), false);
  EXPECT_EQ(unanswered(ai.configAiDetectPlan(13, words(21))), false);  // no rule kind has plan command 13
  EXPECT_TRUE(writes().empty());
  // Beyond 21 (18 rows) nothing more goes out.
  auto write = start(plans.setReocrdPlan(0, words(22)));
  EXPECT_EQ(lastWrite().find("record_plan22"), std::string::npos);
  EXPECT_NE(lastWrite().find("&record_plan21=120&record_plan_enable=0&"), std::string::npos);
  reply("cmd=2017;command=3;result=0;");
  auto zone = start(plans.setAlarmCustomeZone(4, words(19), 1));
  EXPECT_EQ(lastWrite().find("depart_reign18"), std::string::npos);
  EXPECT_NE(lastWrite().find("&depart_reign17=117&"), std::string::npos);
  reply("cmd=2123;command=4;result=0;");
  EXPECT_TRUE(**zone);
}

TEST_F(DetectCommandTest, UnsafeTextsAreRefusedBeforeAnythingIsWritten) {
  auto& ai = layer<AICommand>();
  ai.setCameraCommand(statusOf("support_voiceTypedef=1;support_mode_AiDetect=1;"));
  CustomSound& sound = *ai.customSound;
  EXPECT_EQ(unanswered(sound.setVoiceInfo("http://x/a.mp3?a=1&b=2", "a.mp3", 1, 3, false)), false);
  EXPECT_EQ(unanswered(sound.setVoiceInfo("http://x/a.mp3#top", "a.mp3", 1, 3, false)), false);
  EXPECT_EQ(unanswered(sound.setVoiceInfo("http://x/a.mp3", "a\r\n.mp3", 1, 3, false)), false);
  EXPECT_EQ(unanswered(sound.setVoiceInfo("http://x/\n", "a.mp3", 1, 3, false)), false);
  EXPECT_EQ(unanswered(ai.aiDetect->setAiDetectData(0, R"({"enable":1,"name":"a&b"})")), false);
  EXPECT_EQ(unanswered(ai.aiDetect->setAiDetectData(0, "{\"enable\":1}\n")), false);
  for (const char* area : {"area_x_1=10&area_y_1=20&mark=1", "area_x_7=1", "area_x_1=-1", "area_x_1=1&",
                           "area_x_1=1#2", "", "area_x_1=1&area_y_1=1&area_x_2=1&area_y_2=1&area_x_3=1&area_y_3=1&"
                                               "area_x_4=1&area_y_4=1&area_x_5=1&area_y_5=1&area_x_6=1&area_y_6=1&area_x_1=2"})
    EXPECT_EQ(unanswered(ai.aiDetectV2->setAIAreaDetectionArea(area)), false) << area;
  FireSmokeCommand::setApplicationCode("short");
  FireSmokeCommand fire(*device_);
  EXPECT_EQ(unanswered(fire.controlSmoke(1, 2, 3, 1)), false);
  FireSmokeCommand::setApplicationCode("ABCDEFGHIJ&LMN");
  EXPECT_EQ(unanswered(fire.controlSmoke(1, 2, 3, 1)), false);
  EXPECT_TRUE(writes().empty());
  // A switch-0 sound sends neither URL nor file name, so they are not checked.
  auto off = start(sound.setVoiceInfo("a&b", "c#d", 0, 3, true));
  EXPECT_EQ(lastWrite(), "trans_cmd_string.cgi?cmd=2135&command=0&switch=0&voicetype=3&play=1&playtimes=3&");
  reply("cmd=2135;command=0;result=0;");
  EXPECT_TRUE(**off);
}

TEST_F(DetectCommandTest, BadDeviceValuesEndTheOperationAndKeepEarlierValues) {
  auto& alarm = layer<AlarmCommand>();
  alarm.pirCloudVideoDuration = 20;
  alarm.autoRecordVideoMode = 1;
  auto run = start(alarm.getAlarmParam(1));
  reply("cmd=2106;command=8;result=0;pirPushSwitch=0;CloudVideoDuration=abc;autoRecordMode=2;");
  ASSERT_TRUE(run->has_value());
  EXPECT_FALSE(**run);
  EXPECT_EQ(alarm.pirCloudVideoDuration, 20);
  EXPECT_EQ(alarm.autoRecordVideoMode, 1);
  EXPECT_FALSE(alarm.pirPushEnable.has_value());
  EXPECT_FALSE(alarm._isAlarmParamLoading);
  EXPECT_EQ(alarm._alarmParamTime, 0);
  run = start(alarm.getAlarmParam(1));  // free at once
  reply("cmd=2106;command=8;result=0;pirPushSwitch=1;autoRecordMode=x;");
  EXPECT_FALSE(**run);
  EXPECT_FALSE(alarm._isAlarmParamLoading);

  layer<AICommand>().setCameraCommand(statusOf("support_mode_AiDetect=1;"));
  AiDetect& ai = *layer<AICommand>().aiDetect;
  auto config = start(ai.getAiDetectData(0));
  reply("cmd=2400;command=1;result=0;AiCfg=\"{\"enable\":1,\"sensitive\":2}\";");
  ASSERT_TRUE(**config);
  ASSERT_TRUE(ai.aiConfigMap);
  EXPECT_EQ((*ai.aiConfigMap)["sensitive"], 2);
  for (const char* bad : {"AiCfg=\"[1,2]\";", "AiCfg=\"{\"enable\":\";", "AiCfg=\"17\";",
                          "AiCfg=\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]\";"}) {
    config = start(ai.getAiDetectData(0));
    reply(std::string("cmd=2400;command=1;result=0;") + bad);
    EXPECT_FALSE(**config) << bad;
    EXPECT_EQ((*ai.aiConfigMap)["sensitive"], 2) << bad;
  }
  config = start(ai.getAiDetectData(5));
  reply("cmd=2400;command=1;result=0;");
  EXPECT_TRUE(**config);
  EXPECT_TRUE(ai.aiConfigMap->empty());  // missing counts as {}

  layer<CameraCommand>().cameraCommand(statusOf(""));
  VehicleDetectionCommand& vehicle = *vehicleDetectionCommand(layer<CameraCommand>());
  vehicle.vehicleDetectionSensitive = 4;
  auto param = start(vehicle.getVehicleDetectionParam());
  reply("cmd=4600;command=0;result=0;vehicle_support=1;enable=1;frame_oid=1;");
  EXPECT_FALSE(**param);
  EXPECT_TRUE(vehicle.isSupportVehicleDetection);
  EXPECT_FALSE(vehicle.isEnableVehicleDetection);
  EXPECT_EQ(vehicle.vehicleDetectionSensitive, 4);
  param = start(vehicle.getVehicleDetectionParam());
  reply("cmd=4600;command=0;result=0;vehicle_support=1;enable=1;sensitive=high;frame_oid=0;");
  EXPECT_TRUE(**param);
  EXPECT_TRUE(vehicle.isEnableVehicleDetection);
  EXPECT_EQ(vehicle.vehicleDetectionSensitive, 2);
  param = start(vehicle.getVehicleDetectionParam());
  reply("cmd=4600;command=0;result=0;vehicle_support=0;enable=0;sensitive=3;");
  EXPECT_TRUE(**param);
  EXPECT_FALSE(vehicle.isSupportVehicleDetection);
  EXPECT_TRUE(vehicle.isEnableVehicleDetection);  // left as it was
}

TEST_F(DetectCommandTest, AlarmParamRunsOnceWithinItsIntervalAndAFailedRunLeavesTheNextFree) {
  auto& alarm = layer<AlarmCommand>();
  auto run = start(alarm.getAlarmParam(2));
  EXPECT_EQ(lastWrite(), "trans_cmd_string.cgi?cmd=2106&command=8&");
  EXPECT_TRUE(alarm._isAlarmParamLoading);
  EXPECT_EQ(unanswered(alarm.getAlarmParam(2)), false);  // while loading
  EXPECT_EQ(writes().size(), 1u);
  run = start(alarm.getAlarmParam(2));
  // (the earlier run is still waiting; this one was refused)
  EXPECT_EQ(writes().size(), 1u);
  reply("cmd=2106;command=8;result=0;pirPushSwitch=1;pirPushSwitchVideo=0;autoRecordMode=2;");
  EXPECT_EQ(lastWrite(), "trans_cmd_string.cgi?cmd=2106&command=3&mark=12345678&");
  reply("cmd=2106;command=3;result=0;humanDetection=3;DistanceAdjust=2;HumanoidDetection=1;");
  EXPECT_FALSE(alarm._isAlarmParamLoading);
  EXPECT_EQ(alarm.pirPushEnable, true);
  EXPECT_EQ(alarm.pirPushVideoEnable, false);
  EXPECT_EQ(alarm.pirCloudVideoDuration, -1);
  EXPECT_EQ(alarm.autoRecordVideoMode, 2);
  EXPECT_EQ(alarm.pirLevel, 3);
  EXPECT_EQ(alarm._alarmParamTime, clock_.nowMsSinceEpoch() / 1000);

  plugin_.clearCalls();
  clock_.advance(9s);
  EXPECT_EQ(unanswered(alarm.getAlarmParam(10)), false);  // within 10 s: nothing sent
  EXPECT_TRUE(writes().empty());
  clock_.advance(1s);
  // A run goes out and, unanswered, fails.
  EXPECT_EQ(unanswered(alarm.getAlarmParam(10)), false);
  EXPECT_EQ(writes().size(), 1u);
  EXPECT_FALSE(alarm._isAlarmParamLoading);
  const int64_t stamp = alarm._alarmParamTime;
  // The failed run stored no stamp, so the next one goes out at once.
  auto again = start(alarm.getAlarmParam(10));
  EXPECT_EQ(writes().size(), 2u);
  reply("cmd=2106;command=8;result=-1;");
  reply("cmd=2106;command=3;result=0;");
  EXPECT_EQ(**again, false);  // "result" of command 8
  EXPECT_GT(alarm._alarmParamTime, stamp);
}

TEST_F(DetectCommandTest, DetectionReadsTakeFieldsByTheirOwnRules) {
  auto& alarm = layer<AlarmCommand>();
  auto read = start(alarm.getPirDetection());
  reply("cmd=2106;command=3;result=-1;humanDetection=4;DistanceAdjust=x;HumanoidDetection=1;");
  EXPECT_FALSE(**read);
  EXPECT_EQ(alarm.pirDetection, 4);
  EXPECT_EQ(alarm.pirLevel, 4);
  EXPECT_EQ(alarm.distanceAdjust, std::nullopt);  // not a whole number: not known
  EXPECT_EQ(alarm.humanoidDetection, 1);
  read = start(alarm.getDetectionRange());
  EXPECT_EQ(lastWrite(), "trans_cmd_string.cgi?cmd=2106&command=3&");
  reply("cmd=2106;command=3;result=-1;humanDetection=1;DistanceAdjust=5;HumanoidDetection=0;");
  EXPECT_FALSE(**read);
  EXPECT_EQ(alarm.distanceAdjust, std::nullopt);  // unchanged
  EXPECT_EQ(alarm.pirLevel, 4);
  // The motion alarm keeps the length it used even when refused.
  auto motion = start(alarm.setAlarmMotionDetection(true, 50, 30));
  reply("result=-1;", 0x600C);
  EXPECT_FALSE(**motion);
  EXPECT_EQ(alarm.pirCloudVideoDuration, 30);
  // A push refused keeps the fields.
  auto push = start(alarm.setPriPush(10, false));
  reply("cmd=2106;command=9;result=-1;");
  EXPECT_FALSE(**push);
  EXPECT_FALSE(alarm.pirPushEnable.has_value());
}

TEST_F(DetectCommandTest, AiObjectsFollowTheStatusFlags) {
  auto& ai = layer<AICommand>();
  ai.setCameraCommand(statusOf("support_humanDetect=0;"));
  EXPECT_FALSE(ai.humanTracking);
  EXPECT_FALSE(ai.aiDetect);
  ASSERT_TRUE(ai.aiDetectV2);
  EXPECT_FALSE(ai.aiDetectV2->supportAIDetection);
  ai.setCameraCommand(statusOf("support_humanDetect=1;support_mode_AiDetect=0;"));
  ASSERT_TRUE(ai.humanTracking);
  HumanTracking* tracking = ai.humanTracking.get();
  EXPECT_TRUE(ai.aiDetect);
  EXPECT_FALSE(ai.humanFraming || ai.humanZoom || ai.customSound);
  AiDetectV2* v2 = ai.aiDetectV2.get();
  ai.setCameraCommand(statusOf("support_humanDetect=0;support_humanoidFrame=1;support_humanoid_zoom=1;support_voiceTypedef=1;"));
  EXPECT_EQ(ai.humanTracking.get(), tracking);  // kept
  EXPECT_EQ(ai.aiDetectV2.get(), v2);
  EXPECT_TRUE(ai.humanFraming && ai.humanZoom && ai.customSound);
  // The creation pass makes the vehicle object always, fire and smoke by its flag.
  layer<CameraCommand>().cameraCommand(statusOf("support_fire_smoke=0;"));
  EXPECT_TRUE(vehicleDetectionCommand(layer<CameraCommand>()));
  EXPECT_FALSE(fireSmokeCommand(layer<CameraCommand>()));
  layer<CameraCommand>().cameraCommand(statusOf("support_fire_smoke=2;"));
  EXPECT_TRUE(fireSmokeCommand(layer<CameraCommand>()));
}

TEST_F(DetectCommandTest, ALateTrackingReplyReachesTheTrackingListener) {
  auto& ai = layer<AICommand>();
  ai.setCameraCommand(statusOf("support_humanDetect=1;"));
  HumanTracking& tracking = *ai.humanTracking;
  std::vector<int> reported;
  EXPECT_EQ(unanswered(tracking.getHumanTracking([&](int status) { reported.push_back(status); })), false);
  reply("cmd=2127;command=1;result=0;track_status=3;");
  EXPECT_EQ(tracking.humanTrackStatus, 3);
  EXPECT_EQ(reported, std::vector<int>{3});
  reply("cmd=2126;command=1;result=0;");  // unclaimed, without "track_status": ignored
  EXPECT_EQ(reported.size(), 1u);
  // A reply whose "enable" is not a whole number reads as 0 and still succeeds.
  tracking.humanTrackingEnable = 1;
  auto read = start(tracking.getHumanTracking([&](int status) { reported.push_back(-status); }));
  reply("cmd=2127;command=1;result=0;enable=on;track_status=1;");
  EXPECT_TRUE(**read);
  EXPECT_EQ(tracking.humanTrackingEnable, 0);
  EXPECT_EQ(tracking.humanTrackStatus, 1);
  reply("cmd=2127;command=1;track_status=2;");  // the newer listener took over
  EXPECT_EQ(reported.back(), -2);
}

TEST_F(DetectCommandTest, SecondGenerationSwitchesAndSupport) {
  auto& ai = layer<AICommand>();
  ai.setCameraCommand(statusOf(""));
  AiDetectV2& v2 = *ai.aiDetectV2;
  auto support = start(v2.checkNewAIServiceSupport());
  reply("cmd=4500;command=0;result=-1;support=1;");
  EXPECT_TRUE(**support);
  EXPECT_TRUE(v2.supportAIDetection);
  support = start(v2.checkNewAIServiceSupport());
  reply("cmd=4500;command=0;result=0;support=0;");
  EXPECT_FALSE(**support);
  EXPECT_TRUE(v2.supportAIDetection);  // never set back

  auto switches = start(v2.getAIAllDetectionSwitchStatus());
  reply("cmd=4500;command=1;result=0;human_detect=1;car_detect=0;");
  EXPECT_TRUE(**switches);
  EXPECT_EQ(v2.supportAIDetectionHuman, true);
  EXPECT_EQ(v2.supportAIDetectionCar, false);
  EXPECT_FALSE(v2.supportAIDetectionPet || v2.supportAIDetectionPackage || v2.supportAIDetectionArea);

  auto human = start(v2.getAIHumanDetectionParams());
  reply("cmd=4500;command=10;result=0;enable=0;sensitivity=3;");
  EXPECT_TRUE(**human);
  EXPECT_EQ(v2.supportAIDetectionHuman, false);
  EXPECT_EQ(v2.aiV2HumanConfigMap->value("sensitivity"), "3");
  // A setting of another parameter leaves the switch and the kept map alone.
  auto setting = start(v2.setAIHumanDetectionSensitivity(5));
  EXPECT_EQ(lastWrite(), "trans_cmd_string.cgi?cmd=4500&command=11&sensitivity=5");
  reply("cmd=4500;command=11;result=0;enable=1;");
  EXPECT_TRUE(**setting);
  EXPECT_EQ(v2.supportAIDetectionHuman, false);
  auto enable = start(v2.setAIPetDetectionEnable(1));
  reply("cmd=4500;command=15;result=-1;enable=1;");
  EXPECT_FALSE(**enable);
  EXPECT_EQ(v2.supportAIDetectionPet, true);  // taken from the reply all the same
}

}  // namespace detect_command_test
}  // namespace device
