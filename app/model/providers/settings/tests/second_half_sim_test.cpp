// DeviceSettingProvider's schedule, detection, alarm, image and zoom operations against
// camsim: what the device receives, what lands on the model, and devices without a
// feature answering false with nothing sent.
#include <QThread>

#include "connect_fixture.h"
#include "core/clock.h"
#include "device/commands/camera_command.h"
#include "device/commands/detect/ai_command.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/firmware_hosts.h"
#include "model/view_model/ai_type.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"

namespace model {
namespace second_half_sim {

using namespace std::chrono_literals;
using device::CameraConnectState;

nlohmann::json fixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "SETA", "password": "pw",
     "status": {"support_humanDetect": "1", "support_humanoidFrame": "1", "support_humanoid_zoom": "1",
                "support_mode_AiDetect": "0", "support_fire_smoke": "1", "support_privacy_pos": "1",
                "support_presetCruise": "1"},
     "families": {"trans_cmd_string.cgi": {"detect": {"ai_v2": 1, "vehicle": 1},
       "plans": [{"mark": "212", "type": 2, "values": {"motion_push_plan": [0, 1, 2132918752, -2132918752]}}]}}},
    {"id": "SETB", "password": "pw", "status": {"alias": "plain"}},
    {"id": "SETC", "password": "pw",
     "families": {"trans_cmd_string.cgi": {"detect": {"ai_v2": 1, "ai_v2_switches": "human_detect"}}}}
  ]})");
}

// A word of Monday..Sunday 08:00-09:00.
constexpr int64_t kWord = 480 | (540LL << 12) | (0x7FLL << 24);

IntList wordsWith(int64_t word, int at) {
  IntList words(21, -1);
  words[static_cast<size_t>(at)] = word;
  return words;
}

JsonList jsonOf(const IntList& words) { return JsonList(words.begin(), words.end()); }

class SecondHalfSimTest : public device::connect_test::ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }
  static void TearDownTestSuite() { stopCamsim(); }
  void SetUp() override {
    ConnectFixture::SetUp();
    for (const char* group : {"SETA", "SETB", "SETC"})
      device::ClientIdentitySettings::current().initStrings[group] = camsim_->initString();
  }
  void TearDown() override {
    for (auto& model : models_) sessions_.push_back(model->data->device());
    models_.clear();
    ConnectFixture::TearDown();
  }

  // A model whose entry's session is connected and has read its status.
  ModelPtr connected(const std::string& id) {
    auto info = std::make_shared<DeviceInfo>(id, "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, id, false, id);
    auto model = std::make_shared<DeviceModel>(id, info);
    models_.push_back(model);
    auto session = info->device();
    session->userid = 7;
    EXPECT_EQ(connect(*session), CameraConnectState::connected) << id;
    EXPECT_TRUE(await(session->layer<device::AICommand>()->getStatus(false, std::nullopt, 0s)).value_or(nullptr));
    return model;
  }

  bool ok(QCoro::Task<bool>&& task) { return await(std::move(task)).value_or(false); }
  size_t sent(const std::string& device, const std::string& part) { return commandsWith(device, part).size(); }
  std::string lastWith(const std::string& device, const std::string& part) {
    const auto found = commandsWith(device, part, 5000);
    return found.empty() ? std::string() : found.back().value("command", "");
  }

  DeviceSettingProvider provider_;
  std::vector<ModelPtr> models_;
};

TEST_F(SecondHalfSimTest, PlansReadBackIntoTheirOwnLists) {
  auto model = connected("SETA");
  // As the device keeps them (the fixture's seeds; it refuses to be sent a negative
  // word): 0 and 1 are skipped, a negative word decodes by its magnitude.
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  ASSERT_EQ(model->actionPlans.size(), 2U);
  EXPECT_EQ(model->actionPlans[0]->startTime, "08:00");
  EXPECT_EQ(model->actionPlans[1]->startTime, "08:00");
  EXPECT_EQ(model->has_Alarm_plan.value(), true);

  // All -1: an empty list and no plan; the enable as the device reports it.
  ASSERT_TRUE(ok(provider_.setMotionAlarmPlan(model, IntList(21, -1), 5)));
  EXPECT_EQ(model->motionPushEnable.value(), 5);
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  EXPECT_TRUE(model->actionPlans.empty());
  EXPECT_EQ(model->has_Alarm_plan.value(), false);
  EXPECT_EQ(model->motionPushEnable.value(), 5);
  IntList words(21, -1);
  words[2] = kWord;
  words[3] = kWord;
  ASSERT_TRUE(ok(provider_.setMotionAlarmPlan(model, words, 1)));
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  ASSERT_EQ(model->actionPlans.size(), 2U);

  // The card recording plan keeps its own list: the alarm plan's entries stay.
  ASSERT_TRUE(ok(provider_.setReocrdPlan(model, wordsWith(kWord, 4), 1)));
  ASSERT_TRUE(ok(provider_.getReocrdPlan(model)));
  EXPECT_EQ(model->actionCardRecordPlans.size(), 1U);
  EXPECT_EQ(model->actionPlans.size(), 2U);
  EXPECT_EQ(model->has_record_plan.value(), true);
  EXPECT_EQ(model->recordPlanEnable.value(), 1);

  ASSERT_TRUE(ok(provider_.setDetectionReocrdPlan(model, wordsWith(kWord, 0), 1)));
  ASSERT_TRUE(ok(provider_.getDetectionReocrdPlan(model)));
  EXPECT_EQ(model->actionRecordPlans.size(), 1U);

  ASSERT_TRUE(ok(provider_.setPrivacyPlan(model, wordsWith(kWord, 20), 1)));
  ASSERT_TRUE(ok(provider_.getPrivacyPlan(model)));
  EXPECT_EQ(model->actionPrivacyPlans.size(), 1U);
  EXPECT_EQ(model->privacy_plan_enable.value(), 1);

  // Work mode: slot i carries plan word, mode type and wake interval i.
  JsonList types(21, 0), intervals(21, 0);
  types[6] = 2;
  intervals[6] = 600;
  ASSERT_TRUE(ok(provider_.setWorkModePlan(model, jsonOf(wordsWith(kWord, 6)), types, intervals, 1)));
  ASSERT_TRUE(ok(provider_.getWorkModePlan(model)));
  ASSERT_EQ(model->actionPlansWorkMode.size(), 1U);
  EXPECT_EQ(model->actionPlansWorkMode[0]->modeType, 2);
  EXPECT_EQ(model->actionPlansWorkMode[0]->wakeInterval, 600);
  EXPECT_EQ(model->modeSwitchPlanEnable.value(), 1);

  // A value the page built wrong is refused before anything is sent.
  const auto before = sent("SETA", "cmd=2017");
  JsonList bad = jsonOf(IntList(21, -1));
  bad[3] = "x";
  EXPECT_FALSE(ok(provider_.setAovRecordPlan(model, bad, nullptr)));
  EXPECT_EQ(sent("SETA", "cmd=2017"), before);
}

TEST_F(SecondHalfSimTest, FixedEnablesAndAiKinds) {
  auto model = connected("SETA");
  ASSERT_TRUE(ok(provider_.setAovRecordPlan(model, jsonOf(IntList(21, -1)), nullptr)));
  EXPECT_EQ(model->aovRecordPlanEnable.value(), 0);
  EXPECT_NE(lastWith("SETA", "command=25&").find("time_lapse_record_plan_enable=0"), std::string::npos);
  ASSERT_TRUE(ok(provider_.getAovRecordPlan(model)));
  EXPECT_EQ(model->aovRecordPlanEnable.value(), 0);

  ASSERT_TRUE(ok(provider_.setAiMotionAlarmPlan(model, AiType::crossBorder, jsonOf(wordsWith(kWord, 2)), nullptr)));
  EXPECT_NE(lastWith("SETA", "command=17&").find("line_cross_plan_enable=1"), std::string::npos);
  ASSERT_TRUE(ok(provider_.getAiMotionAlarmPlan(model, AiType::crossBorder)));
  EXPECT_EQ(model->actionPlansCrossBorder.size(), 1U);
  EXPECT_TRUE(model->hasCrossBorderPlan.value());
  EXPECT_EQ(model->crossBorderPlanEnable.value(), 1);

  // The bird kind asks with code 14 and stores nothing.
  model->actionPlansAreaIntrusion.clear();
  const auto reads = sent("SETA", "type=14");
  ASSERT_TRUE(ok(provider_.getAiMotionAlarmPlan(model, AiType::birdDetect)));
  EXPECT_GT(sent("SETA", "type=14"), reads);
  EXPECT_TRUE(model->actionPlansAreaIntrusion.empty());
  EXPECT_FALSE(model->hasAreaIntrusionPlan.value());

  ASSERT_TRUE(ok(provider_.setPresetCruisePlan(model, jsonOf(wordsWith(kWord, 1)), nullptr)));
  ASSERT_TRUE(ok(provider_.getPresetCruisePlan(model)));
  EXPECT_EQ(model->actionPresetCruisePlans.size(), 1U);
  EXPECT_EQ(model->presetCruisePlanEnable.value(), 0);
}

TEST_F(SecondHalfSimTest, DeviceWithoutTheFeaturesAnswersFalseWithNothingSent) {
  auto model = connected("SETB");
  const auto before = camsim_->commands("SETB").size();
  EXPECT_FALSE(ok(provider_.getPrivacyPlan(model)));
  EXPECT_FALSE(ok(provider_.setPrivacyPlan(model, IntList(21, -1), 1)));
  EXPECT_FALSE(ok(provider_.getPresetCruisePlan(model)));
  EXPECT_FALSE(ok(provider_.setPresetCruisePlan(model, jsonOf(IntList(21, -1)), nullptr)));
  EXPECT_FALSE(ok(provider_.getFireSmokePlan(model, nullptr)));
  EXPECT_FALSE(ok(provider_.getAiMotionAlarmPlan(model, AiType::areaIntrusion)));
  EXPECT_FALSE(ok(provider_.getHumanTracking(model)));
  EXPECT_EQ(model->humanTrack.value(), std::nullopt);
  EXPECT_EQ(camsim_->commands("SETB").size(), before);
}

TEST_F(SecondHalfSimTest, MotionLevelsAndHumanSensitivity) {
  auto model = connected("SETA");
  model->alarmType.set(1);
  struct Row {
    int64_t level;
    const char* sent;
    int64_t readBack;
  };
  for (const auto& row : {Row{2, "motion_armed=1&motion_sensitivity=5", 2}, Row{1, "motion_armed=1&motion_sensitivity=9", 1},
                          Row{3, "motion_armed=1&motion_sensitivity=1", 3}, Row{0, "motion_armed=0&motion_sensitivity=5", 2}}) {
    model->alarmLevel.set(row.level);
    ASSERT_TRUE(ok(provider_.setMotionSensitivityLevel(model))) << row.level;
    EXPECT_NE(lastWith("SETA", "set_alarm.cgi").find(row.sent), std::string::npos) << lastWith("SETA", "set_alarm.cgi");
    QTest::qWait(1100);  // past the parameter read's reuse window
    ASSERT_TRUE(ok(provider_.getMotionSensitivityLevel(model)));
    EXPECT_EQ(model->alarmLevel.value(), row.readBack);
    EXPECT_EQ(model->alarmStatus.value(), row.level != 0);
  }
  // A PIR camera is not read this way.
  model->alarmType.set(0);
  EXPECT_FALSE(ok(provider_.getMotionSensitivityLevel(model)));
  // A camera that answers nothing keeps the level and switch it showed.
  auto info = std::make_shared<DeviceInfo>("SETQ", "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, "SETQ", false, "SETQ");
  auto unread = std::make_shared<DeviceModel>("SETQ", info);
  models_.push_back(unread);
  unread->alarmType.set(1);
  unread->alarmLevel.set(2);
  unread->alarmStatus.set(true);
  EXPECT_FALSE(ok(provider_.getMotionSensitivityLevel(unread)));
  EXPECT_EQ(unread->alarmLevel.value(), 2);
  EXPECT_TRUE(unread->alarmStatus.value());

  ASSERT_TRUE(ok(provider_.setHumanSensitivityLevel(model, 1)));
  ASSERT_TRUE(ok(provider_.getHumanSensitivityLevel(model)));
  EXPECT_EQ(model->humanSensitLevel.value(), 3);
  ASSERT_TRUE(ok(provider_.setHumanSensitivityLevel(model, 2)));
  ASSERT_TRUE(ok(provider_.getHumanSensitivityLevel(model)));
  EXPECT_EQ(model->humanSensitLevel.value(), 2);
}

TEST_F(SecondHalfSimTest, TrackingFollowsTheLatestModelAndFramingCopiesTheDevice) {
  auto first = connected("SETA");
  auto second = std::make_shared<DeviceModel>("SETA", first->data);
  ASSERT_TRUE(ok(provider_.setHumanTracking(first, 1)));
  EXPECT_EQ(first->humanTrack.value(), 1);
  ASSERT_TRUE(ok(provider_.getHumanTracking(first)));
  ASSERT_TRUE(ok(provider_.getHumanTracking(second)));
  EXPECT_EQ(second->humanTrack.value(), 1);
  // The device's unasked tracking report reaches only the latest model.
  first->humanTrackStatus.set(std::nullopt);
  second->humanTrackStatus.set(std::nullopt);
  ASSERT_TRUE(camsim_->control({{"cmd", "push"}, {"device", "SETA"}, {"reply_id", 0x60D1},
                                {"text", "var cmd=2127;\r\nvar command=1;\r\nvar track_status=2;\r\n"}}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return second->humanTrackStatus.value() == 2; }, 20000));
  EXPECT_EQ(first->humanTrackStatus.value(), std::nullopt);

  ASSERT_TRUE(ok(provider_.setHumanFraming(first, 1)));
  EXPECT_EQ(first->humanFrame.value(), 1);
  ASSERT_TRUE(ok(provider_.getHumanZoom(first)));
  EXPECT_TRUE(first->humanZoomStatus.value().has_value());
}

TEST_F(SecondHalfSimTest, PictureParametersAndWriters) {
  auto model = connected("SETA");
  struct Row {
    int64_t sent;
    bool nightMode;
  };
  for (const auto& row : {Row{1, true}, Row{2, false}, Row{1, true}}) {
    ASSERT_TRUE(ok(provider_.nightMode(model, row.sent)));
    EXPECT_EQ(model->ircut.value(), row.sent);
    QTest::qWait(1100);  // past the reuse window
    ASSERT_TRUE(ok(provider_.getCameraParams(model)));
    EXPECT_EQ(model->nightMode.value(), row.nightMode) << row.sent;
  }
  // Within the reuse window the read answers false and changes nothing.
  EXPECT_FALSE(ok(provider_.getCameraParams(model)));
  // Without vcolor an ordinary device sends its night mode switch.
  model->nightMode.set(false);
  ASSERT_TRUE(ok(provider_.nightMode(model)));
  EXPECT_EQ(model->ircut.value(), 0);

  model->bright.set(63.9);
  ASSERT_TRUE(ok(provider_.setBright(model)));
  EXPECT_NE(lastWith("SETA", "camera_control.cgi?param=1&").find("value=63&"), std::string::npos);
  model->bright.set(std::nullopt);
  EXPECT_FALSE(ok(provider_.setBright(model)));

  // Orientation already the device's: nothing sent, still true.
  const auto before = sent("SETA", "param=5&");
  EXPECT_TRUE(ok(provider_.horizontalMode(model)));
  EXPECT_EQ(sent("SETA", "param=5&"), before);
}

TEST_F(SecondHalfSimTest, ZoomZonesAndCruiseLine) {
  auto model = connected("SETA");
  // Without MaxZoomMultiple: the four-times command and the kept level.
  ASSERT_TRUE(await(provider_.multipleZoomCmd(model, 2)).value_or(std::nullopt).value_or(false));
  EXPECT_NE(lastWith("SETA", "decoder_control.cgi").find("command=22&"), std::string::npos);
  EXPECT_EQ(stores::DeviceManager::getInstance().getOpticalZoom("SETA"), 2);
  model->MaxZoomMultiple.set(10);
  ASSERT_TRUE(await(provider_.multipleZoomCmd(model, 3)).value_or(std::nullopt).value_or(false));
  const auto text = lastWith("SETA", "decoder_control.cgi");
  EXPECT_NE(text.find("command=84&"), std::string::npos);
  EXPECT_NE(text.find("param=3&"), std::string::npos);
  EXPECT_EQ(stores::DeviceManager::getInstance().getOpticalZoom("SETA"), 2);

  // Zones: write code 1 goes out under the motion prefix; read code 2 is no zone kind.
  IntList rows(18, 7);
  ASSERT_TRUE(ok(provider_.setAlarmCustomeZone(model, rows, 1, 0)));
  EXPECT_NE(lastWith("SETA", "cmd=2123&").find("md_reign0=7"), std::string::npos);
  const auto before = sent("SETA", "cmd=2123&");
  EXPECT_TRUE(await(provider_.getAlarmCustomeZone(model, 2, 0)).value_or(IntList{1}).empty());
  EXPECT_EQ(sent("SETA", "cmd=2123&"), before);
  ASSERT_TRUE(ok(provider_.setAlarmCustomeZone(model, IntList(18, 5), 2, 0)));
  EXPECT_EQ(await(provider_.getAlarmCustomeZone(model, 3, 0)).value_or(IntList{}), IntList(18, 5));

  // A line of two points, then an empty one.
  ASSERT_TRUE(ok(provider_.setPresetCruiseLine(
      model, JsonList{{{"num", 1}, {"speed", 20}, {"time", 5}}, {{"num", 3}, {"speed", 30}, {"time", 8}}})));
  ASSERT_TRUE(ok(provider_.getPresetCruiseLine(model)));
  ASSERT_EQ(model->actionPresetCruiseLine.size(), 2U);
  EXPECT_EQ(model->actionPresetCruiseLine[1]->num, 3);
  EXPECT_EQ(model->actionPresetCruiseLine[1]->time.value(), 8);
  EXPECT_EQ(model->actionPresetCruiseLine[1]->index.value(), 1);
  ASSERT_TRUE(ok(provider_.setPresetCruiseLine(model, JsonList{})));
  ASSERT_TRUE(ok(provider_.getPresetCruiseLine(model)));
  EXPECT_TRUE(model->actionPresetCruiseLine.empty());
  EXPECT_FALSE(ok(provider_.setPresetCruiseLine(model, JsonList{{{"num", "x"}}})));
}

TEST_F(SecondHalfSimTest, SecondGenerationAiSwitches) {
  auto model = connected("SETA");
  model->aiV2HumanModel.set(std::make_shared<AIHumanModel>());
  ASSERT_TRUE(ok(provider_.setAIHumanDetectionEnable(model, 1)));
  EXPECT_EQ(model->aiDetectionHumanEnable.value(), true);
  EXPECT_EQ(model->aiV2HumanModel.value()->aiDetectionHumanEnable.value(), true);
  // The pet model is not loaded: only the summary switch moves.
  ASSERT_TRUE(ok(provider_.setAIPetDetectionEnable(model, 1)));
  EXPECT_EQ(model->aiDetectionPetEnable.value(), true);
  ASSERT_TRUE(ok(provider_.getAIAllDetectionSwitchStatus(model)));
  EXPECT_EQ(model->aiDetectionHumanEnable.value(), true);
  const auto params = await(provider_.getAIHumanDetectionParams(model)).value_or(std::nullopt);
  ASSERT_TRUE(params);
  EXPECT_FALSE(params->empty());
  ASSERT_TRUE(ok(provider_.setAIHumanDetectionFrame(model, 1)));
  EXPECT_EQ(model->aiV2HumanModel.value()->aiDetectionHumanFrame.value(), true);

  // A device without these detections refuses: the frame switch goes back.
  auto plain = connected("SETB");
  plain->aiV2HumanModel.set(std::make_shared<AIHumanModel>());
  EXPECT_FALSE(ok(provider_.setAIHumanDetectionFrame(plain, 1)));
  EXPECT_EQ(plain->aiV2HumanModel.value()->aiDetectionHumanFrame.value(), false);
  EXPECT_FALSE(ok(provider_.setAIHumanDetectionFrame(plain, 0)));
  EXPECT_EQ(plain->aiV2HumanModel.value()->aiDetectionHumanFrame.value(), true);
  EXPECT_TRUE(await(provider_.getAIPetDetectionParams(plain)).value_or(std::nullopt).value_or(JsonMap{{"x", 1}}).empty());

  // A switch reply with only "human_detect"="1": human on, the other four empty.
  auto human = connected("SETC");
  ASSERT_TRUE(ok(provider_.setAIHumanDetectionEnable(human, 1)));
  human->aiDetectionCarEnable.set(false);
  ASSERT_TRUE(ok(provider_.getAIAllDetectionSwitchStatus(human)));
  EXPECT_EQ(human->aiDetectionHumanEnable.value(), true);
  EXPECT_EQ(human->aiDetectionCarEnable.value(), std::nullopt);
  EXPECT_EQ(human->aiDetectionPetEnable.value(), std::nullopt);
  EXPECT_EQ(human->aiDetectionPackageEnable.value(), std::nullopt);
  EXPECT_EQ(human->aiDetectionAreaEnable.value(), std::nullopt);
}

TEST_F(SecondHalfSimTest, AlarmFamilies) {
  auto model = connected("SETA");
  // A motion camera: the read fills the model and still answers false.
  model->alarmType.set(1);
  model->alarmLevel.set(3);
  ASSERT_TRUE(ok(provider_.setMotionSensitivityLevel(model)));
  QTest::qWait(1100);
  EXPECT_FALSE(ok(provider_.alarmStatus(model)));
  EXPECT_EQ(model->alarmLevel.value(), 3);
  EXPECT_EQ(model->alarmStatus.value(), true);
  // Level 0: the push writer sends 0, the slider writer 5, both switched off.
  model->alarmLevel.set(0);
  ASSERT_TRUE(ok(provider_.ControlAlarmPush(model)));
  EXPECT_NE(lastWith("SETA", "set_alarm.cgi").find("motion_armed=0&motion_sensitivity=0"), std::string::npos);
  ASSERT_TRUE(ok(provider_.alarmLever(model)));
  EXPECT_NE(lastWith("SETA", "set_alarm.cgi").find("motion_armed=0&motion_sensitivity=5"), std::string::npos);
  // A PIR camera: the alarm parameters, and a second read within a second sends nothing.
  // The answer is kept for the rest of the whole second it was asked in, so the first
  // read starts just after a second begins.
  model->alarmType.set(0);
  while (core::Clock::instance().nowMsSinceEpoch() % 1000 > 20) QThread::msleep(2);
  ASSERT_TRUE(ok(provider_.alarmStatus(model)));
  EXPECT_EQ(model->alarmStatus.value(), true);
  EXPECT_EQ(model->alarmVideoType.value(), true);
  const auto reads = sent("SETA", "command=8&");
  model->alarmStatus.set(false);
  EXPECT_FALSE(ok(provider_.alarmStatus(model)));
  EXPECT_EQ(sent("SETA", "command=8&"), reads);
  EXPECT_EQ(model->alarmStatus.value(), false);
  model->alarmLevel.set(3);
  ASSERT_TRUE(ok(provider_.ControlAlarmPush(model)));
  EXPECT_NE(lastWith("SETA", "cmd=2106&command=4&").find("humanDetection=3"), std::string::npos);
  // No family: nothing sent.
  model->alarmType.set(std::nullopt);
  EXPECT_FALSE(ok(provider_.alarmLever(model)));
  EXPECT_FALSE(ok(provider_.ControlAlarmPush(model)));
}

TEST_F(SecondHalfSimTest, CameraUpgradeCommandRefusedOrAccepted) {
  settings::setFirmwareHosts(std::vector<std::string>{"127.0.0.1"});
  auto model = connected("SETA");
  // The device refuses a download without a file: the bar stops and shows the failure.
  model->deviceServiceInfo.set(DeviceverServiceinfo{"http://127.0.0.1/files/", "", "00", "9.9.9.9"});
  provider_.startUpdateTimer(model);
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  EXPECT_FALSE(ok(provider_.updateDeviceVer(model)));
  EXPECT_EQ(model->firmwareLevel.value(), -1);
  EXPECT_FALSE(model->updateTimer.has_value());
  // A file name that would add a parameter is never sent.
  const auto before = sent("SETA", "auto_download_file.cgi");
  model->deviceServiceInfo.set(DeviceverServiceinfo{"http://127.0.0.1/files/", "fw.bin&type=1", "00", "9.9.9.9"});
  EXPECT_FALSE(ok(provider_.updateDeviceVer(model)));
  EXPECT_EQ(sent("SETA", "auto_download_file.cgi"), before);
  // Accepted: the bar keeps running.
  model->deviceServiceInfo.set(DeviceverServiceinfo{"http://127.0.0.1/files/", "fw.bin", "00", "9.9.9.9"});
  provider_.startUpdateTimer(model);
  EXPECT_TRUE(ok(provider_.updateDeviceVer(model)));
  EXPECT_NE(lastWith("SETA", "auto_download_file.cgi").find("file=fw.bin"), std::string::npos);
  EXPECT_EQ(model->firmwareLevel.value(), 10);
  EXPECT_TRUE(model->updateTimer.has_value());
  model->updateTimer->cancel();
  settings::setFirmwareHosts(std::nullopt);
}

}  // namespace second_half_sim
}  // namespace model
