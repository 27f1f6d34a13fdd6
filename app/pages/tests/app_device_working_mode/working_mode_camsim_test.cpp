// The working-mode controller against camsim with the real sessions and settings
// provider: the refresh's V2 flags (and none of an earlier selection's), the V2 mode
// cards' sends and refusals, and the work-mode plan card's switch and its refusal.
#include <QApplication>
#include <QFrame>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include "camsim_page_fixture.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "device/commands/camera_command.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_detection_distance/app_detection_distance_args.h"
#include "pages/app_detection_distance/app_detection_distance_logic.h"
#include "pages/app_detection_distance/app_detection_distance_page.h"
#include "pages/app_device_working_mode/app_device_working_mode_logic.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_args.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_logic.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_page.h"
#include "stores/device_manager.h"
#include "widget_grab.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::working_mode_camsim_test {
namespace {

using device::CameraConnectState;
using namespace std::chrono_literals;

using camsim_page::snackText;

// Fixture shared by the tests below. The cameras are started once for the suite, while each test
// gets a fresh controller with its confirmation questions wired to scripted answers. A test picks
// a camera, puts the model into a starting state, calls one of the controller's parts and checks
// three places: the device model, the page state and the commands the simulated camera received.
// Checking the commands as well matters because the model is marked before the camera answers, so
// the model alone can't show that anything was sent.
class WorkingModeCamsimTest : public camsim_page::CamsimPageFixture {
 protected:
  // Runs once, before the first test. The ids tie each camera to its tests. A camera whose
  // trans_cmd_string.cgi family is set to refuse (WMPLR, WMLGR) serves the failure paths: reads as
  // well as writes through that path fail there, so tests using them set the starting values on
  // the model by hand. WMMOT stores two motion plans with enable 5, a value that differs from the
  // 0 a later test expects to be sent.
  static void SetUpTestSuite() {
    // WMV2A: V2 ECO, constant power and AOV (0x19), in AOV. WMV2E: ECO only (1).
    // WMLEG: no V2 modes. WMPLN: two stored work-mode plans; WMPLR refuses trans cmds.
    startCameras(nlohmann::json::parse(R"({"devices": [
      {"id": "WMV2A", "password": "pw", "status": {"support_low_power": "1"}, "params": {"support_mode": "25", "work_mode": "2", "sleep_level_low": "25",
        "sleep_level_aov": "15", "keep_level_long": "80", "sleep_level_long": "10"}},
      {"id": "WMV2E", "password": "pw", "status": {"support_low_power": "1"}, "params": {"support_mode": "1", "work_mode": "1"}},
      {"id": "WMLEG", "password": "pw", "status": {"support_low_power": "1"}, "params": {"support_mode": "0"}},
      {"id": "WMPLN", "password": "pw"},
      {"id": "WMPLR", "password": "pw", "families": {"trans_cmd_string.cgi": {"refuse": true}}},
      {"id": "WMLGA", "password": "pw", "status": {"support_low_power": "1"}, "params": {"support_mode": "0"}},
      {"id": "WMTRB", "password": "pw", "status": {"support_low_power": "1"},
       "params": {"trigger_interval": "45", "trigger_interval_high": "60", "trigger_interval_middle": "300",
                  "trigger_interval_low": "600"}},
      {"id": "WMTRM", "password": "pw",
       "params": {"trigger_interval": "45", "trigger_interval_high": "60", "trigger_interval_middle": "300",
                  "trigger_interval_low": "600", "trigger_interval_max": "600"}},
      {"id": "WMTRN", "password": "pw", "params": {"trigger_interval": "45", "trigger_interval_max": "600"}},
      {"id": "WMMOT", "password": "pw", "status": {"support_low_power": "1", "support_humanoidFrame": "1"},
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [33923132, 34168952], "motion_push_plan_enable": 5}}]}}},
      {"id": "WMLGR", "password": "pw", "status": {"support_low_power": "1"},
       "families": {"trans_cmd_string.cgi": {"refuse": true}}},
      {"id": "WMDST", "password": "pw", "params": {"humanDetection": "2", "DistanceAdjust": "1"}}]})"));
  }
  // The base class is set up before the controller is made. The three question callbacks replace
  // dialogs: each one records its text and answers with answer_ as it stands when the question is
  // asked, so a test can cancel first and confirm later with the same controller. The legacy power
  // question has two strings, and only the title is recorded.
  void SetUp() override {
    CamsimPageFixture::SetUp();
    logic_ = std::make_shared<AppDeviceWorkingModeLogic>();
    logic_->people().setQuestion([this](QString message) {
      questions_.push_back(message);
      return answer(answer_);
    });
    logic_->human().setQuestion([this](QString message) {
      questions_.push_back(message);
      return answer(answer_);
    });
    logic_->legacyPower().setQuestion([this](QString title, QString) {
      questions_.push_back(title);
      return answer(answer_);
    });
  }
  // Hides the snack first so that a message from this test can't satisfy a check in the next one.
  // The controller is closed and released before the base class takes down what it set up. The
  // null check covers a set-up that ended before the controller existed.
  void TearDown() override {
    core::Snack::hide();
    if (logic_) logic_->onClose();
    logic_.reset();
    CamsimPageFixture::TearDown();
  }

  AppDeviceWorkingModeState& state() { return logic_->state(); }
  // Also requires supportWorkModeV2, so a camera without V2 modes can't pass by having all three
  // mode flags false.
  bool v2Flags(bool eco, bool aov, bool constant) {
    return state().supportWorkModeV2.value() && state().ecoModeV2.value() == eco &&
           state().aovModeV2.value() == aov && state().continuousPowerModeV2.value() == constant;
  }
  // Counts the commands to one camera that contain the given part. Many parts end in "&" to close
  // the value: "trigger_interval=60&" is not met by "trigger_interval=600&", which the bare
  // "trigger_interval=60" would be.
  size_t sent(const std::string& id, const std::string& part) { return commandsWith(id, part).size(); }
  // Gives a ready answer in the form the controller awaits. The value is a by-value parameter, so
  // it lives in the coroutine's own frame and a later change to answer_ doesn't alter an answer
  // already given. An empty optional is a third case beside yes and no.
  static QCoro::Task<std::optional<bool>> answer(std::optional<bool> value) { co_return value; }

  // What the next question is answered with. Confirming is the default, and a test sets false to
  // cancel.
  std::optional<bool> answer_ = true;
  // Question texts in the order asked. Besides the wording, the size shows whether a step asked at
  // all.
  std::vector<QString> questions_;

  std::shared_ptr<AppDeviceWorkingModeLogic> logic_;
};

TEST_F(WorkingModeCamsimTest, RefreshRaisesTheV2FlagsAndTheEcoCardSendsWorkModeOne) {
  auto device = select("WMV2A");
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return v2Flags(true, true, true); }, 10000));
  // The mode is waited for separately because the flags being up doesn't show that the current
  // mode has been read. 2 is the work_mode the camera was started with.
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->currWorkModeV2.value() == 2; }, 10000));
  EXPECT_EQ(device->ecoToSleepBattery.value(), 25);
  EXPECT_EQ(device->longModeThreshold.value(), 80);

  // value_or(false) makes a missing result fail just like a refusal.
  EXPECT_TRUE(await(logic_->powerModeV2().switchTo(PowerModeV2Logic::kEco)).value_or(false));
  EXPECT_EQ(device->currWorkModeV2.value(), 1);
  EXPECT_EQ(sent("WMV2A", "trans_cmd_string.cgi?cmd=2310&command=2&work_mode=1&"), 1u);
  // Clears the local mark so the read that follows has to supply the 1. Without this the check
  // would pass on the value that switchTo itself left in the model.
  device->currWorkModeV2.set(std::nullopt);
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  ASSERT_TRUE(await(provider->getSupportMode(device)).value_or(false));
  EXPECT_EQ(device->currWorkModeV2.value(), 1);  // what the device now holds

  // AOV clicked while AOV is the mode: nothing goes out.
  device->currWorkModeV2.set(2);
  // The model says 2 while the camera still holds 1, so the decision to stay silent rests on the
  // model's mark. The zero below covers the whole test: had this click gone out, it would be
  // counted.
  EXPECT_TRUE(await(logic_->powerModeV2().controlAOVModeV2()));
  EXPECT_EQ(sent("WMV2A", "cmd=2310&command=2&work_mode=2&"), 0u);
}

// WMV2E offers ECO alone, so each clicked mode is one it refuses. The middle row starts with no
// known mode and checks that the mark returns to empty, not to some default.
TEST_F(WorkingModeCamsimTest, ARefusedModeMovesTheMarkBack) {
  auto device = select("WMV2E");
  struct Row {
    std::optional<int64_t> before;
    int64_t clicked;
  };
  for (const Row& row : {Row{1, PowerModeV2Logic::kAov}, Row{std::nullopt, PowerModeV2Logic::kConstantPower},
                         Row{1, PowerModeV2Logic::kSleep}}) {
    device->currWorkModeV2.set(row.before);
    std::vector<std::optional<int64_t>> shown;
    // Records each change of the mark, since the end value equals the start value and would look
    // the same if nothing had been marked. For the first row the list starts with the clicked AOV
    // mode and the model ends at 1 again.
    auto watch = device->currWorkModeV2.listen([&](const auto& value) { shown.push_back(value); });
    // value_or(true) turns a missing result into a failure: the call has to report false
    // explicitly.
    EXPECT_FALSE(await(logic_->powerModeV2().switchTo(row.clicked)).value_or(true)) << row.clicked;
    EXPECT_EQ(device->currWorkModeV2.value(), row.before) << row.clicked;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), row.clicked);  // marked before the device answered
  }
  // The AOV click did reach the camera once, so the refusal is the camera's answer and not a local
  // check that stopped the send.
  EXPECT_EQ(sent("WMV2E", "cmd=2310&command=2&work_mode=2&"), 1u);
}

TEST_F(WorkingModeCamsimTest, AnEarlierSelectionsAnswersLeaveThePageAlone) {
  auto first = listed("WMV2A");
  auto second = listed("WMLEG");
  ASSERT_TRUE(first && second);
  logic_->onInit();
  // Both selections are made without returning to the event loop in between, so the first camera's
  // answers can't be handled before the second camera is selected.
  manage_->state.deviceModel.set(first);
  manage_->state.deviceModel.set(second);  // the first one's reads are still out
  // Waits until both models hold an answer, the abandoned one included. WMLEG's support_mode of 0
  // ends up as -1, which still counts as an answer here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->device()->supportWorkModeV2 && second->device()->supportWorkModeV2; },
                              10000));
  // Leaves time for a late update to reach the page. The checks below expect flags that are down,
  // and they would pass too early if made the moment the models were filled.
  QTest::qWait(100);
  EXPECT_EQ(first->device()->supportWorkModeV2, 25);  // the first device's own model keeps its answer
  EXPECT_EQ(second->device()->supportWorkModeV2, -1);
  EXPECT_FALSE(state().supportWorkModeV2.value());
  EXPECT_FALSE(state().ecoModeV2.value() || state().aovModeV2.value() || state().continuousPowerModeV2.value());

  // Back on the first one, its flags come.
  manage_->state.deviceModel.set(first);
  EXPECT_TRUE(QTest::qWaitFor([&] { return v2Flags(true, true, true); }, 10000));
}

// Builds a stored plan from three fields. In the command, sum goes out as mode_planN and modeType
// as mode_typeN, with N the plan's position counted from 1.
model::DeviceModel::Ptr<model::PlanModel> plan(int64_t word, int64_t modeType, int64_t interval) {
  auto made = std::make_shared<model::PlanModel>();
  made->sum = word;
  made->modeType = modeType;
  made->wakeInterval = interval;
  return made;
}

TEST_F(WorkingModeCamsimTest, ThePlanCardSwitchesThePlansOnAndTakesTheMarkBackWhenRefused) {
  auto device = select("WMPLN");
  // Two plans fill positions 1 and 2. The command is expected to carry more positions than that,
  // and the check on mode_plan21 shows an unfilled one going out as -1.
  device->actionPlansWorkMode.assign({plan(36504032, 1, 0), plan(70304464, 2, 10)});
  device->modeSwitchPlanEnable.set(0);
  ASSERT_TRUE(await(logic_->modePlan().clickWorkPlan()));
  EXPECT_EQ(device->modeSwitchPlanEnable.value(), 1);
  // The part names the switch alone, so the count of one also means that both plans travelled in a
  // single command, which is then searched piece by piece.
  const auto sends = commandsWith("WMPLN", "mode_switch_plan_enable=1");
  ASSERT_EQ(sends.size(), 1u);
  const std::string text = sends.front().value("command", "");
  EXPECT_NE(text.find("mode_plan1=36504032&"), std::string::npos) << text;
  EXPECT_NE(text.find("mode_type2=2&"), std::string::npos) << text;
  EXPECT_NE(text.find("mode_plan21=-1&"), std::string::npos) << text;
  EXPECT_EQ(snackText(), QString());

  auto refusing = select("WMPLR");
  refusing->actionPlansWorkMode.assign({plan(36504032, 1, 0)});
  refusing->modeSwitchPlanEnable.set(0);
  // True here means the click ran to its end, not that the camera agreed: the same assertion holds
  // for the accepted click above. The outcome is read from the switch and the message.
  ASSERT_TRUE(await(logic_->modePlan().clickWorkPlan()));
  EXPECT_EQ(refusing->modeSwitchPlanEnable.value(), 0);
  EXPECT_TRUE(QTest::qWaitFor([] { return snackText() == QStringLiteral("设置失败"); }, 3000));
}

TEST_F(WorkingModeCamsimTest, ContinuousLeavesAovAndThePlansAfterTheConfirmation) {
  auto device = select("WMLGA");
  // Gives the click three things to leave at once: a low power mode, AOV and running plans. They
  // are set on the model alone, so no command has gone out yet when the cancel is checked.
  device->lowMode.set(model::LowMode::low);
  device->aovModeEnable.set(1);
  device->modeSwitchPlanEnable.set(1);
  device->actionPlansWorkMode.assign({plan(36504032, 2, 10)});

  answer_ = false;  // cancelled: nothing changes or goes out
  ASSERT_TRUE(await(logic_->legacyPower().controlSleepLowPowerNone()));
  EXPECT_EQ(device->lowMode.value(), model::LowMode::low);
  EXPECT_EQ(sent("WMLGA", "lowPower="), 0u);

  answer_ = true;
  ASSERT_TRUE(await(logic_->legacyPower().controlSleepLowPowerNone()));
  EXPECT_EQ(questions_.back(), QStringLiteral("确定切换为“持续工作模式”吗？"));
  EXPECT_EQ(device->lowMode.value(), model::LowMode::none);
  EXPECT_EQ(device->aovModeEnable.value(), 0);
  EXPECT_EQ(device->modeSwitchPlanEnable.value(), 0);
  // Power mode and AOV leave in one command. The plans are switched off by a command of their own,
  // checked next.
  EXPECT_EQ(sent("WMLGA", "lowPower=0&AOV_mode_enable=0"), 1u);
  EXPECT_FALSE(commandsWith("WMLGA", "mode_switch_plan_enable=0", 5000).empty());

  // Already continuous: a click does nothing.
  ASSERT_TRUE(await(logic_->legacyPower().controlSleepLowPowerNone()));
  // This part also matches the earlier "lowPower=0&AOV_mode_enable=0", so the expected 1 is that
  // first send. A second send from the repeated click would make it 2.
  EXPECT_EQ(sent("WMLGA", "lowPower=0&"), 1u);
}

// Starts with smart sleep on and the PIR level at 1, so each step has something to change: the
// mode goes to veryLow, smart sleep goes off, and the level goes from 1 to 2 with push on.
TEST_F(WorkingModeCamsimTest, SuperPowerSavingSendsItsStepsInOrder) {
  auto device = select("WMLGA");
  device->lowMode.set(model::LowMode::low);
  device->supportSmartElectricitySleep.set(1);
  device->smartElectricitySleepSwitch.set(true);
  device->alarmType.set(0);  // PIR
  device->alarmLevel.set(1);
  device->alarmTime.set(10);
  ASSERT_TRUE(await(logic_->legacyPower().controlSleepLowPowerVeryLow()));
  EXPECT_EQ(device->lowMode.value(), model::LowMode::veryLow);
  EXPECT_FALSE(device->smartElectricitySleepSwitch.value());
  EXPECT_EQ(device->alarmLevel.value(), 2);
  EXPECT_EQ(device->push.value(), true);
  const auto order = orderOf("WMLGA", {"lowPower=10000&", "Smart_Electricity_Sleep_Switch=0&", "humanDetection=2&"});
  // All three positions are checked for being found before they are compared, because a negative
  // position for a missing command could otherwise satisfy a less-than check.
  ASSERT_TRUE(order[0] >= 0 && order[1] >= 0 && order[2] >= 0) << order[0] << " " << order[1] << " " << order[2];
  EXPECT_LT(order[0], order[1]);
  EXPECT_LT(order[1], order[2]);
}

TEST_F(WorkingModeCamsimTest, ARefusedLegacyChoiceIsPutBack) {
  auto device = select("WMLGR");
  struct Row {
    const char* name;
    std::function<QCoro::Task<void>()> click;
  };
  // Each entry returns the controller's own task and starts it only when the loop calls it, after
  // the starting values have been put back for that row.
  const Row rows[] = {
      {"power saving", [&] { return logic_->legacyPower().controlSleepLowPowerLow(); }},
      {"super power saving", [&] { return logic_->legacyPower().controlSleepLowPowerVeryLow(); }},
      {"smart sleep", [&] { return logic_->legacyPower().clickSleepSmartPower(); }},
      {"AOV", [&] { return logic_->legacyPower().controlAllDay(); }},
  };
  for (const Row& row : rows) {
    // Each row waits for the same text, so the message left by the row before must be gone or it
    // would pass for this one.
    core::Snack::hide();
    device->lowMode.set(model::LowMode::none);
    device->aovModeEnable.set(0);
    device->smartElectricitySleepSwitch.set(false);
    device->alarmLevel.set(1);
    ASSERT_TRUE(await(row.click())) << row.name;
    EXPECT_EQ(device->lowMode.value(), model::LowMode::none) << row.name;
    EXPECT_EQ(device->aovModeEnable.value(), 0) << row.name;
    EXPECT_FALSE(device->smartElectricitySleepSwitch.value()) << row.name;
    // An accepted super power saving choice raises this level from 1 to 2, as the test above
    // shows. A level still at 1 means the later steps did not run after the first was refused.
    EXPECT_EQ(device->alarmLevel.value(), 1) << row.name;  // no follow-up
    EXPECT_TRUE(QTest::qWaitFor([] { return snackText() == QStringLiteral("设置失败"); }, 3000)) << row.name;
  }
}

// A trigger-interval camera at 45 s with the presets 60, 300 and 600: the row reads
// "45S" with no choice marked; "高" sends 60 by the battery command on a battery camera
// and by the V3 command otherwise; a refusal puts the interval and the mark back.
TEST_F(WorkingModeCamsimTest, TheFrequencyRowShowsAndSendsTheTriggerInterval) {
  struct Row {
    const char* id;
    bool battery;
    const char* sent;
  };
  // The rows expect the same interval through different commands: cmd 2106 when the model is
  // marked as a battery camera, cmd 2311 when it isn't.
  for (const Row& row : {Row{"WMTRB", true, "cmd=2106&command=4&trigger_interval=60&"},
                         Row{"WMTRM", false, "cmd=2311&command=2&trigger_interval=60&"}}) {
    auto device = select(row.id);
    device->isSupportLowPower.set(row.battery);
    device->supportSleepCheckInterval.set(row.battery ? std::optional<int64_t>(1) : std::nullopt);
    ASSERT_TRUE(await(logic_->frequency().getFrequecyDetection(device, [] { return true; }))) << row.id;
    EXPECT_EQ(device->triggerInterval.value(), 45) << row.id;
    // 45 equals none of 60, 300 and 600, so the name is built from the seconds. Once 60 is
    // accepted it matches the high preset, and the name becomes "高" with the extra power cost
    // reported.
    EXPECT_EQ(FrequencyCellLogic::getCurrentFrequencyName(*device), QStringLiteral("45S")) << row.id;
    EXPECT_FALSE(FrequencyCellLogic::costsMorePower(*device));
    for (const auto& choice : logic_->state().sampleFrequenData.value()) EXPECT_FALSE(choice.isSelected) << row.id;
    ASSERT_TRUE(await(logic_->frequency().clickFrequenCell(0)));
    EXPECT_EQ(sent(row.id, row.sent), 1u) << row.id;
    EXPECT_EQ(device->triggerInterval.value(), 60);
    EXPECT_EQ(FrequencyCellLogic::getCurrentFrequencyName(*device), QStringLiteral("高"));
    EXPECT_TRUE(FrequencyCellLogic::costsMorePower(*device));
  }

  // A camera that reports no presets: no choice is marked, and each sends the current
  // interval again (never an interval the camera did not give).
  auto bare = select("WMTRN");
  bare->isSupportLowPower.set(false);
  ASSERT_TRUE(await(logic_->frequency().getFrequecyDetection(bare, [] { return true; })));
  EXPECT_EQ(bare->triggerInterval.value(), 45);
  EXPECT_FALSE(bare->triggerIntervalHigh);
  for (const auto& choice : logic_->state().sampleFrequenData.value()) EXPECT_FALSE(choice.isSelected);
  for (size_t choice = 0; choice < 3; ++choice) {
    ASSERT_TRUE(await(logic_->frequency().clickFrequenCell(choice)));
    EXPECT_EQ(bare->triggerInterval.value(), 45) << choice;
  }
  // The two counts work as a pair. The first finds three writes with 45; the second counts the
  // trigger interval command with whatever parameters follow. Both being 3 shows that none of the
  // three clicks sent another interval.
  EXPECT_EQ(sent("WMTRN", "cmd=2311&command=2&trigger_interval=45&"), 3u);
  EXPECT_EQ(sent("WMTRN", "cmd=2311&command=2&"), 3u);

  auto refusing = select("WMLGR");
  refusing->isSupportLowPower.set(true);
  // The values are set by hand because this camera refuses the command path they would be read
  // through. 300 equals the middle preset, which makes choice 1 the one to be marked.
  refusing->triggerInterval.set(300);
  refusing->triggerIntervalHigh = 60;
  refusing->triggerIntervalMiddle = 300;
  refusing->triggerIntervalLow = 600;
  // Rebuilds the choices for this device and then marks the one that fits, so the refusal below
  // has a known mark to go back to.
  logic_->frequency().refreshFrequencySampleData(*refusing);
  logic_->frequency()._initSelectModel(*refusing);
  ASSERT_TRUE(logic_->state().sampleFrequenData[1].isSelected);
  ASSERT_TRUE(await(logic_->frequency().clickFrequenCell(0)));
  EXPECT_EQ(refusing->triggerInterval.value(), 300);
  EXPECT_TRUE(logic_->state().sampleFrequenData[1].isSelected);
  EXPECT_FALSE(logic_->state().sampleFrequenData[0].isSelected);
  // The selected level has to return along with the mark: Level2 belongs to choice 1, the
  // 300-second preset. Checking both catches a refusal that restores one and leaves the other.
  EXPECT_EQ(logic_->state().selectedLevel.value(), SensitivityLevel::Level2);
  EXPECT_TRUE(QTest::qWaitFor([] { return snackText() == QStringLiteral("设置失败"); }, 3000));
}

// Motion detection off on a camera with people detection whose plans the page never
// read: the plans are read first and sent back as the camera holds them with enable 0;
// a camera whose read fails gets no plan write at all.
TEST_F(WorkingModeCamsimTest, MotionDetectionOffResendsOnlyPlansItRead) {
  auto device = select("WMMOT");
  device->supportPeopleDetection.set(1);
  device->alarmType.set(0);
  device->alarmLevel.set(2);
  device->alarmTime.set(10);
  // Makes sure the plans are unread at this point. With plans already in the model, the test
  // couldn't tell a fresh read from a copy kept earlier.
  ASSERT_TRUE(device->actionPlans.empty());
  answer_ = false;
  // The question is answered with no, so the level stays at 2 and the second call starts from the
  // same state.
  ASSERT_TRUE(await(logic_->human().controlAlarmStatus1(false)));
  EXPECT_EQ(device->alarmLevel.value(), 2);  // cancelled
  answer_ = true;
  ASSERT_TRUE(await(logic_->human().controlAlarmStatus1(false)));
  EXPECT_EQ(device->alarmLevel.value(), 0);
  EXPECT_EQ(device->push.value(), false);
  const auto writes = commandsWith("WMMOT", "motion_push_plan1=", 5000);
  ASSERT_EQ(writes.size(), 1u);
  // The stored list goes back by position: 33923132 as plan 1 and 34168952 as plan 2. Only the
  // stored enable changes, from 5 to 0, so switching off doesn't lose the plans.
  const std::string text = writes.front().value("command", "");
  EXPECT_NE(text.find("motion_push_plan1=33923132&"), std::string::npos) << text;
  EXPECT_NE(text.find("motion_push_plan2=34168952&"), std::string::npos) << text;
  EXPECT_NE(text.find("motion_push_plan_enable=0&"), std::string::npos) << text;

  auto refusing = select("WMLGR");
  // Calls the step directly on a camera whose plan read is refused. It has to report false, and
  // the count below shows that it stopped before writing, so plans it could not read are not
  // overwritten with empty ones.
  EXPECT_FALSE(await(HumanCellLogic::selectedMotionTypeEnable(refusing, HumanCellLogic::kMotionPushOn)).value_or(true));
  EXPECT_EQ(sent("WMLGR", "motion_push_plan1="), 0u);
}

// A record length goes out with the alarm settings; a refusal puts back the length,
// the automatic switch and the mark, and says so.
TEST_F(WorkingModeCamsimTest, ARecordLengthIsSentAndARefusalPutsItBack) {
  struct Row {
    const char* id;
    bool accepted;
  };
  for (const Row& row : {Row{"WMMOT", true}, Row{"WMLGR", false}}) {
    core::Snack::hide();
    auto device = select(row.id);
    device->alarmType.set(0);
    device->alarmLevel.set(2);
    device->alarmTime.set(10);
    device->autoRecordMode.set(0);
    device->isSupportLowPower.set(true);
    // Fills the options and the shown length by hand, as the click works on page state. The device
    // is at 10 seconds, so after a refusal the mark belongs on option 1, the 10 in 5, 10, 15, 30.
    logic_->state().sampleData.assign(AppDeviceWorkingModeLogic::sampleDataFor(*device));
    logic_->state().videoDuration.set(10);
    const size_t fifteen = 2;  // 5, 10, 15, 30
    // Guards the fixed position: if the options for this camera change, the test stops here and
    // doesn't click some other length.
    ASSERT_EQ(logic_->state().sampleData[fifteen].duration, 15);
    ASSERT_TRUE(await(logic_->video().clickDurationCell(fifteen)));
    if (row.accepted) {
      EXPECT_EQ(device->alarmTime.value(), 15);
      EXPECT_EQ(logic_->state().videoDuration.value(), 15);
      EXPECT_FALSE(commandsWith(row.id, "CloudVideoDuration=15", 3000).empty());
      EXPECT_EQ(VideoCellLogic::lengthName(*device), QStringLiteral("15S"));
    } else {
      EXPECT_EQ(device->alarmTime.value(), 10);
      EXPECT_EQ(logic_->state().videoDuration.value(), 10);
      EXPECT_TRUE(logic_->state().sampleData[1].isSelected);
      EXPECT_FALSE(logic_->state().sampleData[fifteen].isSelected);
      EXPECT_TRUE(QTest::qWaitFor([] { return snackText() == QStringLiteral("设置失败"); }, 3000));
    }
  }
}

// A motion level goes out as the PIR level; a refusal puts back the level and its mark.
TEST_F(WorkingModeCamsimTest, AMotionLevelIsSentAndARefusalPutsItBack) {
  for (const auto& [id, accepted] : {std::pair{"WMMOT", true}, std::pair{"WMLGR", false}}) {
    core::Snack::hide();
    auto device = select(id);
    device->alarmType.set(0);
    device->alarmLevel.set(2);
    // The motion levels share the choice list with the trigger interval row. Positions run against
    // the level numbers: level 2 is marked at position 1, and clicking position 0 sends level 3.
    logic_->frequency().refreshFrequencySampleData(*device);
    logic_->motion()._initSelectModel(*device);
    ASSERT_TRUE(logic_->state().sampleFrequenData[1].isSelected) << id;  // "一般"
    ASSERT_TRUE(await(logic_->motion().clickMotionFrequenCell(0)));         // "频繁"
    if (accepted) {
      EXPECT_EQ(device->alarmLevel.value(), 3);
      EXPECT_FALSE(commandsWith(id, "humanDetection=3&", 3000).empty());
    } else {
      EXPECT_EQ(device->alarmLevel.value(), 2);
      EXPECT_TRUE(logic_->state().sampleFrequenData[1].isSelected);
      EXPECT_FALSE(logic_->state().sampleFrequenData[0].isSelected);
      EXPECT_TRUE(QTest::qWaitFor([] { return snackText() == QStringLiteral("设置失败"); }, 3000));
    }
  }
}

// Humanoid judgement off after "确定": the range is read first (none was), then the
// humanoid flag 0 goes with the level and distance the camera reported, then framing
// off, then framing is read back. A camera whose read fails gets no write.
TEST_F(WorkingModeCamsimTest, HumanoidJudgementOffReadsFirstThenSendsInOrder) {
  auto device = select("WMMOT");
  // Starts with judgement on so there is something to switch off, and so the refused camera
  // further down has a value to return to.
  device->humanSwitch.set(true);
  answer_ = true;
  ASSERT_TRUE(await(logic_->people().humanoidSwitch(false)));
  EXPECT_EQ(device->humanSwitch.value(), false);
  // Both busy flags have to be down once the call ends; one left up would keep the page showing as
  // loading.
  EXPECT_FALSE(logic_->state().huamJudgeLoading.value() || logic_->state().humanFramLoading.value());
  // The four parts follow the steps in order: the range read, the judgement write, the framing
  // write and the framing read. The write has to come after the read because it carries the level
  // and distance that the read returned.
  const auto order = orderOf("WMMOT", {"cmd=2106&command=3&", "HumanoidDetection=0", "cmd=2126&command=0&",
                                       "cmd=2126&command=1&"});
  ASSERT_TRUE(order[0] >= 0 && order[1] >= 0 && order[2] >= 0 && order[3] >= 0)
      << order[0] << " " << order[1] << " " << order[2] << " " << order[3];
  EXPECT_LT(order[0], order[1]);
  EXPECT_LT(order[1], order[2]);
  EXPECT_LT(order[2], order[3]);
  EXPECT_FALSE(commandsWith("WMMOT", "bHumanoidFrame=0").empty());

  auto refusing = select("WMLGR");
  refusing->humanSwitch.set(true);
  ASSERT_TRUE(await(logic_->people().humanoidSwitch(false)));
  EXPECT_EQ(refusing->humanSwitch.value(), true);  // refused: back on
  EXPECT_EQ(sent("WMLGR", "HumanoidDetection="), 0u);
}

// Works on the model alone and sends nothing. Automatic support of 2 puts a 1 in front of the
// options, and automatic mode 1 then gives the length 1 in spite of an alarm time of 10. On a low
// power camera the list ends at 30, so 60 is shown as 30. Elsewhere 45 and 60 are added, and 20 is
// reported as it is although no option matches. An unknown alarm time stays unknown.
TEST_F(WorkingModeCamsimTest, RecordLengthOptionsFollowTheDevice) {
  auto model = select("WMLEG");
  struct Row {
    std::optional<int64_t> autoSupport;
    bool lowPower;
    int64_t autoMode;
    std::optional<int64_t> alarmTime;
    std::vector<int> options;
    std::optional<int> duration;
  };
  const Row rows[] = {
      {2, true, 0, 10, {1, 5, 10, 15, 30}, 10},
      {2, true, 1, 10, {1, 5, 10, 15, 30}, 1},
      {std::nullopt, true, 0, 60, {5, 10, 15, 30}, 30},
      {std::nullopt, false, 0, 20, {5, 10, 15, 30, 45, 60}, 20},
      {std::nullopt, false, 0, std::nullopt, {5, 10, 15, 30, 45, 60}, std::nullopt},
  };
  for (const Row& row : rows) {
    model->supportAutoRecordMode.set(row.autoSupport);
    model->isSupportLowPower.set(row.lowPower);
    model->autoRecordMode.set(row.autoMode);
    model->alarmTime.set(row.alarmTime);
    std::vector<int> options;
    for (const auto& option : AppDeviceWorkingModeLogic::sampleDataFor(*model)) options.push_back(option.duration);
    EXPECT_EQ(options, row.options);
    EXPECT_EQ(AppDeviceWorkingModeLogic::durationOf(*model), row.duration);
  }
}



// The distance page over its own controller, for one device.
struct DistancePage {
  // The page's constructor takes no controller, so the controller is registered with the global
  // locator, and initialised, before the page is made. The device is taken by value and moved on,
  // which leaves the caller's own pointer usable.
  explicit DistancePage(model::ModelPtr device)
      : logic(std::make_shared<AppDetectionDistanceLogic>(AppDetectionDistanceArgs{std::move(device), "distance"})) {
    core::Locator::global().put<AppDetectionDistanceLogic>(logic);
    logic->onInit();
    page = std::make_unique<AppDetectionDistancePage>();
    page->resize(860, 600);
    page->build();
    page->show();
  }
  // The page goes first, while the controller it shows is still alive. The controller is then
  // closed and its registration removed, so that the next instance, such as the next pass of a
  // loop, can register its own.
  ~DistancePage() {
    page.reset();
    logic->onClose();
    core::Locator::global().deleteInstance<AppDetectionDistanceLogic>({}, true);
  }
  // Looks for the three-step slider only. For a device with PIR level support the page names its
  // slider "distanceSliderFine", and this returns null.
  QSlider* slider() const { return page->findChild<QSlider*>("distanceSlider"); }
  QString picture() const {
    auto* label = page->findChild<QLabel*>("distancePicture");
    // The name counts only once its picture has loaded: a missing asset reads empty.
    if (!label || label->pixmap().isNull()) return QString();
    return label->property("asset").toString();
  }
  // Also true before anything has been sent, so a wait that has to see a send finish needs a count
  // of the commands beside it.
  bool settled() const { return !logic->slider().sending(); }

  std::shared_ptr<AppDetectionDistanceLogic> logic;
  std::unique_ptr<AppDetectionDistancePage> page;
};


// A drag from near to far sends one distance, on release; the picture follows.
TEST_F(WorkingModeCamsimTest, ADistanceDragSendsOneValueOnRelease) {
  auto device = select("WMDST");
  DistancePage page(device);
  ASSERT_TRUE(page.slider());
  // isVisibleTo asks whether the slider would show if the page did, which keeps the check
  // independent of whether the window is really on screen.
  EXPECT_FALSE(page.slider()->isVisibleTo(page.page.get()));  // nothing reported yet: the busy bar
  EXPECT_EQ(page.picture(), "icons/d_distance_1.png");
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  ASSERT_TRUE(await(provider->getDetectionRange(device)).value_or(false));
  ASSERT_EQ(device->detectionRange.value(), 1);
  EXPECT_TRUE(page.slider()->isVisibleTo(page.page.get()));
  EXPECT_EQ(page.slider()->value(), 1);

  // Acts out a drag: pressed, moved through 2 to 3, then released. The intermediate 2 is there to
  // show that passing a position sends nothing.
  page.slider()->setSliderDown(true);
  page.slider()->setSliderPosition(2);
  page.slider()->setSliderPosition(3);
  EXPECT_EQ(sent("WMDST", "DistanceAdjust="), 0u);  // nothing while dragging
  page.slider()->setSliderDown(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sent("WMDST", "DistanceAdjust=3") == 1 && page.settled(); }, 10000));
  // Counts the alarm command whatever distance it carries, so a send for the position passed on
  // the way would be noticed too.
  EXPECT_EQ(sent("WMDST", "cmd=2106&command=4&"), 1u);
  EXPECT_EQ(sent("WMDST", "humanDetection=2&DistanceAdjust=3"), 1u);  // with the level the camera reported
  EXPECT_EQ(device->detectionRange.value(), 3);
  EXPECT_EQ(page.picture(), "icons/d_distance_3.png");
  (void)testsupport::grabWidgetPng(page.page.get(), QStringLiteral("detection-distance"));
}

// The scale follows the PIR level support, the picture the distance.
TEST_F(WorkingModeCamsimTest, TheDistanceScaleAndPictureFollowTheDevice) {
  auto device = select("WMDST");
  struct Row {
    std::optional<int64_t> pirLevel;
    int64_t distance;
    const char* slider;
    int maximum;
    const char* picture;
  };
  // With no PIR level support the scale ends at 3, with it at 10. The rows also show that the
  // picture is not simply numbered by the distance: 2 and 3 have their own, while 7 is shown with
  // picture 1.
  for (const Row& row : {Row{std::nullopt, 2, "distanceSlider", 3, "icons/d_distance_2.png"},
                         Row{1, 7, "distanceSliderFine", 10, "icons/d_distance_1.png"},
                         Row{1, 3, "distanceSliderFine", 10, "icons/d_distance_3.png"}}) {
    device->support_pir_level.set(row.pirLevel);
    device->detectionRange.set(row.distance);
    // Built after the values are set and destroyed at the end of each pass, so every row tests a
    // page that starts from its own values and the locator holds one controller at a time.
    DistancePage page(device);
    auto* slider = page.page->findChild<QSlider*>(row.slider);
    ASSERT_TRUE(slider) << row.slider;
    EXPECT_EQ(slider->maximum(), row.maximum);
    EXPECT_EQ(slider->value(), row.distance);
    EXPECT_EQ(page.picture(), row.picture) << row.distance;
  }
}

// Distances chosen while one is out wait; only the newest goes next, and one equal to
// what the camera now holds is not sent.
TEST_F(WorkingModeCamsimTest, DistancesChosenMeanwhileGoOneAtATimeNewestOnly) {
  auto device = select("WMDST");
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  ASSERT_TRUE(await(provider->getDetectionRange(device)).value_or(false));
  DistancePage page(device);
  DistanceSliderLogic& slider = page.logic->slider();
  // The three calls are started without waiting for any of them. 2 goes out at once; 1 and then 3
  // arrive while it is out, and 3 takes the place of 1. The camera therefore gets 2 and then 3,
  // and the total of two alarm commands below shows that 1 was dropped.
  core::launch(slider.sliderChange(2), "distance");
  core::launch(slider.sliderChange(1), "distance");
  core::launch(slider.sliderChange(3), "distance");
  EXPECT_EQ(device->detectionRange.value(), 3);  // shown at once
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.settled(); }, 10000));
  const auto order = orderOf("WMDST", {"DistanceAdjust=2", "DistanceAdjust=3"});
  EXPECT_EQ(sent("WMDST", "cmd=2106&command=4&"), 2u);
  EXPECT_LT(order[0], order[1]);
  EXPECT_EQ(device->detectionRange.value(), 3);

  // The camera holds 3 when these are chosen, but 1 is already on its way when the second 3
  // arrives. By the time that 3 has its turn the camera holds 1, so it must be sent, which brings
  // the count for 3 to two. Comparing it at the moment of choosing would leave the camera at 1
  // while the page shows 3.
  core::launch(slider.sliderChange(1), "distance");
  core::launch(slider.sliderChange(3), "distance");  // back to what the camera holds
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.settled(); }, 10000));
  EXPECT_EQ(sent("WMDST", "DistanceAdjust=1"), 1u);
  EXPECT_EQ(sent("WMDST", "DistanceAdjust=3"), 2u);
  // Empties the model so that the 3 checked next comes from the camera and proves that both sides
  // agree after the burst.
  device->detectionRange.set(std::nullopt);
  ASSERT_TRUE(await(provider->getDetectionRange(device)).value_or(false));
  EXPECT_EQ(device->detectionRange.value(), 3);
  EXPECT_EQ(snackText(), QString());
}

// A camera whose level cannot be read gets no write: the distance goes back with
// "设置失败".
TEST_F(WorkingModeCamsimTest, ARefusedDistancePutsTheLastOneBack) {
  auto device = select("WMLGR");
  // Supplies the last known distance by hand, since this camera refuses the read. It is the value
  // that the model, the slider and the picture all have to return to.
  device->detectionRange.set(1);
  DistancePage page(device);
  ASSERT_TRUE(await(page.logic->slider().sliderChange(3)));
  EXPECT_EQ(device->detectionRange.value(), 1);
  ASSERT_TRUE(page.slider());
  EXPECT_EQ(page.slider()->value(), 1);
  EXPECT_EQ(page.picture(), "icons/d_distance_1.png");
  EXPECT_EQ(sent("WMLGR", "DistanceAdjust="), 0u);
  EXPECT_TRUE(QTest::qWaitFor([] { return snackText() == QStringLiteral("设置失败"); }, 3000));
}

// The humanoid-judgement page over its own controller, for one device.
struct JudgePage {
  // The question is replaced before onInit and before the page exists, so no step can reach the
  // controller's own way of asking. The controller is registered first because the page is made
  // without arguments.
  JudgePage(model::ModelPtr device, std::function<QCoro::Task<std::optional<bool>>(QString)> question)
      : logic(std::make_shared<AppDoorbellMonitorJudgeLogic>(AppDoorbellMonitorJudgeArgs{std::move(device), "DorMonitor"})) {
    core::Locator::global().put<AppDoorbellMonitorJudgeLogic>(logic);
    logic->switches().setQuestion(std::move(question));
    logic->onInit();
    page = std::make_unique<AppDoorbellMonitorJudgePage>();
    page->resize(650, 400);
    page->build();
    page->show();
  }
  // Same order as for the distance page: the page, then the controller, then its registration.
  ~JudgePage() {
    page.reset();
    logic->onClose();
    core::Locator::global().deleteInstance<AppDoorbellMonitorJudgeLogic>({}, true);
  }
  QCheckBox* toggle(const char* name) const { return page->findChild<QCheckBox*>(name); }
  // Neither switch is loading and the judgement switch is present and visible. The switch is
  // looked up anew each time and tested for null before use, so the wait also holds while the page
  // has no such switch.
  bool idle() const {
    return !logic->state().huamJudgeLoading.value() && !logic->state().humanFramLoading.value() &&
           toggle("humanoidJudgementSwitch") && toggle("humanoidJudgementSwitch")->isVisible();
  }

  std::shared_ptr<AppDoorbellMonitorJudgeLogic> logic;
  std::unique_ptr<AppDoorbellMonitorJudgePage> page;
};

// Framing waits for judgement; judgement on sends the flag with the level and distance
// the camera reported and reads framing back; switching it off and then declining sends
// the flag 1 again.
TEST_F(WorkingModeCamsimTest, TheJudgementPageSwitchesJudgementBeforeFraming) {
  auto device = select("WMMOT");
  device->humanSwitch.set(false);
  device->supportHumanoidFrame.set(1);
  JudgePage page(device, [this](QString message) {
    questions_.push_back(message);
    return answer(answer_);
  });
  ASSERT_TRUE(page.toggle("humanoidFramingSwitch"));
  // Clicked while judgement is off: the page answers with a hint in its own message label, and no
  // framing command goes out.
  page.toggle("humanoidFramingSwitch")->click();
  EXPECT_TRUE(QTest::qWaitFor([] { return snackText("pageSnackMessage") == QStringLiteral("请先开启“人形判断”"); }, 3000));
  EXPECT_EQ(sent("WMMOT", "bHumanoidFrame="), 0u);

  page.toggle("humanoidJudgementSwitch")->click();
  // The page may still be idle right after the click, so idle alone could end the wait before the
  // work begins. The framing read is the last step, and its count shows that the whole sequence
  // has gone out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.idle() && sent("WMMOT", "cmd=2126&command=1&") == 1; }, 10000));
  EXPECT_EQ(device->humanSwitch.value(), true);
  EXPECT_EQ(sent("WMMOT", "HumanoidDetection=1"), 1u);
  EXPECT_TRUE(page.toggle("humanoidJudgementSwitch")->isChecked());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return page.toggle("humanoidFramingSwitch") && page.toggle("humanoidFramingSwitch")->isVisible(); }, 3000));
  (void)testsupport::grabWidgetPng(page.page.get(), QStringLiteral("humanoid-judgement"));

  answer_ = false;  // "取消": judgement stays on, sent again
  page.toggle("humanoidJudgementSwitch")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.idle() && sent("WMMOT", "cmd=2126&command=1&") == 2; }, 10000));
  // One question after two clicks on the judgement switch: switching on asked nothing, and only
  // switching off did.
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(sent("WMMOT", "HumanoidDetection=1"), 2u);
  EXPECT_EQ(sent("WMMOT", "HumanoidDetection=0"), 0u);
  EXPECT_TRUE(page.toggle("humanoidJudgementSwitch")->isChecked());
}

// Framing is shown only where the camera offers it, and never on the shifted
// 300-pixel models.
TEST_F(WorkingModeCamsimTest, TheJudgementPageShowsFramingOnlyWhereOffered) {
  auto device = select("WMDST");
  struct Row {
    int64_t support;
    std::optional<std::string> shift;
    std::optional<int64_t> pixel;
    bool shown;
  };
  for (const Row& row : {Row{0, std::nullopt, std::nullopt, false}, Row{1, std::nullopt, std::nullopt, true},
                         Row{1, "1", 300, false}, Row{1, "1", 400, true}}) {
    device->supportHumanoidFrame.set(row.support);
    device->support_pixel_shift.set(row.shift);
    device->pixel.set(row.pixel);
    JudgePage page(device, [](QString) { return answer(std::nullopt); });
    // Looks for the framing row itself and not its visibility: where framing isn't offered the row
    // must not be created at all. The judgement switch is expected in every case.
    EXPECT_EQ(page.page->findChild<QWidget*>("humanoidFraming") != nullptr, row.shown) << row.support;
    EXPECT_TRUE(page.toggle("humanoidJudgementSwitch"));
  }
}
}  // namespace
}  // namespace pages::working_mode_camsim_test
