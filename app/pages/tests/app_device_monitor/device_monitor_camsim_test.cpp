// The detection and alarm tab against camsim with the real sessions and settings
// provider: the load's reads in order (and none of an earlier selection's answers in the
// tab), the detection-time choices with what the camera keeps and what is stored, their
// refusals, and the tab's rows opening their pages.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QCoroTimer>
#include <QTest>
#include <set>

#include "camsim_page_fixture.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "device/commands/camera_command.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "pages/app_device_monitor/app_device_monitor_page.h"
#include "pages/app_device_monitor/detection_rows.h"
#include "pages/app_device_monitor/detection_time_sheet.h"
#include "pages/app_device_monitor/vehicle_detection_logic.h"
#include "stores/device_manager.h"
#include "widget_grab.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::device_monitor_camsim_test {
namespace {

using device::CameraConnectState;
using namespace std::chrono_literals;

using camsim_page::snackText;

// The word camsim keeps for one plan of every day from `start` to `end` (minutes).
int64_t everyDay(int64_t start, int64_t end) {
  const auto plan = model::PlanModel::fromPlans(start, end, std::vector<int64_t>{7, 1, 2, 3, 4, 5, 6}, "X");
  return plan.ok() && plan.value->sum ? *plan.value->sum : 0;
}

// The real provider, whose motion plan read of one camera waits until the test opens it
// (so that camera's answer comes after another camera's).
class GatedSettings final : public model::DeviceSettingProvider {
 public:
  std::string held;
  bool open = false;
  // The vehicle reads and writes of this camera wait while `vehicleHeld` is set.
  std::string vehicleHeld;

 protected:
  QCoro::Task<bool> do_getVehicleDetectionParams(model::ModelPtr model) override {
    while (!vehicleHeld.empty() && model->id == vehicleHeld) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return co_await DeviceSettingProvider::do_getVehicleDetectionParams(std::move(model));
  }
  QCoro::Task<bool> do_setVehicleDetectionIsEnable(model::ModelPtr model, int64_t value) override {
    while (!vehicleHeld.empty() && model->id == vehicleHeld) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return co_await DeviceSettingProvider::do_setVehicleDetectionIsEnable(std::move(model), value);
  }
  QCoro::Task<bool> do_getMotionAlarmPlan(model::ModelPtr model) override {
    while (!held.empty() && model->id == held && !open) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return co_await DeviceSettingProvider::do_getMotionAlarmPlan(std::move(model));
  }
};

class DeviceMonitorCamsimTest : public camsim_page::CamsimPageFixture {
 protected:
  static void SetUpTestSuite() {
    // MNMOT: a motion camera with three motion plans (08:00-20:00 every day among them),
    // alarm kind 1; MNDAY, MNREF and MNUNR the same plans, for the tests that change them. MNONE: one 08:00-20:00 plan. MNPIR: a PIR battery camera with
    // distance and people detection. MNNOP: no plans.
    startCameras(nlohmann::json::parse(R"({"devices": [
      {"id": "MNMOT", "password": "pw",
       "status": {"hardwareTestFunc": "524", "support_humanDetect": "1", "support_humanoidFrame": "1"}, "params": {"humanDetection": "2", "DistanceAdjust": "2"},
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032, 34168952, 35741760], "motion_push_plan_enable": 1}}]}}},
      {"id": "MNDAY", "password": "pw",
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032, 34168952, 35741760], "motion_push_plan_enable": 1}}]}}},
      {"id": "MNREF", "password": "pw",
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032, 34168952, 35741760], "motion_push_plan_enable": 1}}]}}},
      {"id": "MNUNR", "password": "pw",
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032, 34168952, 35741760], "motion_push_plan_enable": 1}}]}}},
      {"id": "MNONE", "password": "pw",
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [)" + std::to_string(everyDay(480, 1200)) + R"(], "motion_push_plan_enable": 1}}]}}},
      {"id": "MNPIR", "password": "pw", "status": {"support_low_power": "1"},
       "params": {"humanDetection": "2", "DistanceAdjust": "3", "HumanoidDetection": "1"}},
      {"id": "MNSEN", "password": "pw", "params": {"alarm_motion_armed": "1", "alarm_motion_sensitivity": "5"}},
      {"id": "MNLSA", "password": "pw", "params": {"alarm_motion_armed": "1", "alarm_motion_sensitivity": "5"}},
      {"id": "MNLIT", "password": "pw", "status": {"hardwareTestFunc": "524"}},
      {"id": "MNVID", "password": "pw", "status": {"support_low_power": "1"},
       "params": {"pirPushSwitch": "1", "pirPushSwitchVideo": "1"}},
      {"id": "MNSER", "password": "pw", "params": {"alarm_motion_armed": "1", "alarm_motion_sensitivity": "5"},
       "families": {"set_alarm.cgi": {"refuse": true}}},
      {"id": "MNTYP", "password": "pw",
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032, 34168952, 35741760], "motion_push_plan_enable": 1}}]}}},
      {"id": "MNSWI", "password": "pw", "params": {"alarm_motion_armed": "0", "alarm_motion_sensitivity": "5"},
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032], "motion_push_plan_enable": 0}}]}}},
      {"id": "MNREC", "password": "pw", "status": {"support_low_power": "1"},
       "params": {"pirPushSwitch": "1", "pirPushSwitchVideo": "1", "CloudVideoDuration": "60", "autoRecordMode": "0",
                  "humanDetection": "2"}},
      {"id": "MNFRQ", "password": "pw", "status": {"support_low_power": "1"},
       "params": {"pirPushSwitch": "1", "pirPushSwitchVideo": "0", "humanDetection": "2"}},
      {"id": "MNSIR", "password": "pw", "status": {"hardwareTestFunc": "524"},
       "params": {"alarm_motion_armed": "1", "alarm_motion_sensitivity": "5"}},
      {"id": "MNINT", "password": "pw", "status": {"support_low_power": "1"},
       "params": {"humanDetection": "2", "trigger_interval": "45", "SleepCheckIntervalDuration": "45"}},
      {"id": "MNWAN", "password": "pw", "status": {"support_low_power": "1"},
       "params": {"pirPushSwitch": "1", "pirPushSwitchVideo": "0", "humanDetection": "2", "LingerCheckIntervalSwitch": "1"}},
      {"id": "MNTRG", "password": "pw", "params": {"trigger_interval": "300", "trigger_interval_max": "600",
       "trigger_interval_high": "60", "trigger_interval_middle": "300", "trigger_interval_low": "600"}},
      {"id": "MNVEH", "password": "pw", "params": {"alarm_motion_armed": "1", "alarm_motion_sensitivity": "5"},
       "families": {"trans_cmd_string.cgi": {"detect": {"vehicle": 1}}}},
      {"id": "MNSND", "password": "pw", "status": {"support_humanDetect": "1", "support_voiceTypedef": "1"},
       "families": {"trans_cmd_string.cgi": {"voices": {"1": {"switch": "1", "filename": "hello.wav"}}, "plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032], "motion_push_plan_enable": 1}}]}}},
      {"id": "MNHUM", "password": "pw", "params": {"alarm_motion_armed": "1", "alarm_motion_sensitivity": "5"},
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032], "motion_push_plan_enable": 5}}]}}},
      {"id": "MNNOP", "password": "pw",
       "families": {"trans_cmd_string.cgi": {"plans": [
         {"mark": "212", "type": 2, "values": {"motion_push_plan_enable": 1}}]}}}]})"));
  }
  DeviceMonitorCamsimTest() { settingProvider_ = settings_; }

  void SetUp() override {
    CamsimPageFixture::SetUp();
    logic_ = std::make_shared<AppDeviceMonitorLogic>();
    logic_->detectionTime().setOpener([this](std::shared_ptr<model::DeviceModel>, bool human) -> QCoro::Task<int> {
      planDialogs_.push_back(human);
      co_return QDialog::Accepted;
    });
  }
  void TearDown() override {
    core::Snack::hide();
    if (logic_) logic_->onClose();
    logic_.reset();
    CamsimPageFixture::TearDown();
  }

  AppDeviceMonitorState& state() { return logic_->state(); }
  DetectionTimeLogic& time() { return logic_->detectionTime(); }

  // What camsim keeps in the motion alarm plan's 21 slots (-1 where nothing is kept).
  std::vector<std::string> keptPlans(const std::string& id) {
    camsim_->markLog();
    EXPECT_TRUE(camsim_->control({{"cmd", "family_values"}, {"device", id}}));
    std::vector<std::string> words;
    for (const auto& entry : camsim_->readLog())
      if (entry.value("event", "") == "family_values" && entry.value("device", "") == id) {
        words.clear();
        for (int n = 1; n <= 21; ++n) words.push_back(entry.at("values").value("plan/212/2/motion_push_plan" + std::to_string(n), "-1"));
      }
    return words;
  }
  // The load finished its plan read for the device.
  bool loaded(const model::ModelPtr& device) { return logic_->plansReadNow(device); }

  std::shared_ptr<GatedSettings> settings_ = std::make_shared<GatedSettings>();
  std::vector<bool> planDialogs_;
  std::shared_ptr<AppDeviceMonitorLogic> logic_;
};

// The camera's capabilities as its status would give them to the model.
void motionCapabilities(model::DeviceModel& device) {
  device.haveSiren.set(true);
  device.haveWhiteLight.set(true);
  device.haveRedBlueLight.set(true);
  device.supportHumanDetect.set(1);
  device.supportHumanoidFrame.set(1);
  device.supportPirDistanceAdjust.set(1);
}

TEST_F(DeviceMonitorCamsimTest, TheLoadReadsInItsOrder) {
  // Nothing selected: nothing goes out.
  logic_->onInit();
  QTest::qWait(50);
  EXPECT_TRUE(camsim_->commands("MNMOT").empty());

  auto desktop = listed("MNMOT");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  motionCapabilities(*device);
  camsim_->markLog();
  manage_->state.deviceModel.set(desktop);
  ASSERT_FALSE(commandsWith("MNMOT", "cmd=2311&command=1&", 10000).empty());
  const std::vector<int> order = orderOf("MNMOT", {"cmd=2017&command=11&mark=212&type=2&", "cmd=2106&command=3&",
                                                   "cmd=2108&command=0&", "cmd=2127&command=1&", "cmd=2126&command=1&",
                                                   "cmd=2311&command=1&"});
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_GE(order[i], 0) << i;
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << i;
    }
  }
  EXPECT_EQ(commandsWith("MNMOT", "cmd=2108&command=0&").size(), 3u);  // siren, white light, red-blue light
  EXPECT_EQ(device->actionPlans.size(), 3u);
  EXPECT_EQ(device->motionPushEnable.value(), 1);
  EXPECT_EQ(state().local_detection_select.value(), QStringLiteral("3"));  // three plans: a custom period
}

TEST_F(DeviceMonitorCamsimTest, ThePlansTheCameraReportsDecideTheChoice) {
  struct Row {
    const char* id;
    const char* stored;
    const char* choice;
  };
  for (const Row& row : {Row{"MNONE", "1", "1"}, Row{"MNONE", "3", "3"}, Row{"MNONE", "0", "1"}, Row{"MNNOP", "3", "0"},
                         Row{"MNMOT", "1", "3"}}) {
    ASSERT_TRUE(devices().setUserSelectDetectionPlan(row.id, row.stored));
    auto device = select(row.id);
    ASSERT_TRUE(device);
    if (!logic_->plansReadNow(device) && logic_->loadNumber() == 0) logic_->onInit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device); }, 10000)) << row.id;
    EXPECT_EQ(state().local_detection_select.value(), QString::fromLatin1(row.choice)) << row.id << " " << row.stored;
    EXPECT_EQ(time().detectionSelect.value(), QString::fromLatin1(row.choice)) << row.id;
    EXPECT_EQ(devices().getUserSelectDetectionPlan(row.id), row.choice) << row.id;
    devices().clear();
    manage_->state.deviceModel.set(nullptr);
  }
}

TEST_F(DeviceMonitorCamsimTest, DaytimeOnlySendsOnePlanForEveryDayAndStoresTheChoice) {
  auto device = select("MNDAY");
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device); }, 10000));
  time().detectionSelect.set(QStringLiteral("1"));
  EXPECT_TRUE(await(time()._ok()).value_or(false));
  const auto sends = commandsWith("MNDAY", "motion_push_plan1=");
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_NE(sends.front().value("command", "").find("motion_push_plan_enable=1&"), std::string::npos);
  std::vector<std::string> expected(21, "-1");
  expected[0] = std::to_string(everyDay(480, 1200));
  EXPECT_EQ(keptPlans("MNDAY"), expected);  // marks the log: later checks see later commands
  EXPECT_EQ(device->actionPlans.size(), 1u);
  EXPECT_EQ(state().local_detection_select.value(), QStringLiteral("1"));
  EXPECT_EQ(devices().getUserSelectDetectionPlan("MNDAY"), "1");

  // Night only: 20:00 to 08:00.
  time().detectionSelect.set(QStringLiteral("2"));
  EXPECT_TRUE(await(time()._ok()).value_or(false));
  expected[0] = std::to_string(everyDay(1200, 480));
  EXPECT_EQ(keptPlans("MNDAY"), expected);
  EXPECT_EQ(devices().getUserSelectDetectionPlan("MNDAY"), "2");

  // All day: every slot -1 and the list empty.
  time().detectionSelect.set(QStringLiteral("0"));
  EXPECT_TRUE(await(time()._ok()).value_or(false));
  EXPECT_EQ(keptPlans("MNDAY"), std::vector<std::string>(21, "-1"));
  EXPECT_TRUE(device->actionPlans.value().empty());
  EXPECT_EQ(devices().getUserSelectDetectionPlan("MNDAY"), "0");

  // All day again with no plans left: nothing goes out.
  camsim_->markLog();
  EXPECT_TRUE(await(time()._ok()).value_or(false));
  EXPECT_TRUE(commandsWith("MNDAY", "motion_push_plan1=").empty());
}

TEST_F(DeviceMonitorCamsimTest, ARefusedChoiceKeepsTheShownChoiceAndThePlans) {
  auto device = select("MNREF");
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device); }, 10000));
  const auto before = keptPlans("MNREF");
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "MNREF"}, {"text", "212/2"}, {"state", "refuse"}}));
  for (const char* code : {"1", "2", "0"}) {
    time().detectionSelect.set(QString::fromLatin1(code));
    EXPECT_FALSE(await(time()._ok()).value_or(true)) << code;
    EXPECT_EQ(state().local_detection_select.value(), QStringLiteral("3")) << code;
    EXPECT_EQ(device->actionPlans.size(), 3u) << code;
    EXPECT_EQ(devices().getUserSelectDetectionPlan("MNREF"), "3") << code;
    EXPECT_EQ(snackText(), QStringLiteral("设置失败，请稍后再试")) << code;
    core::Snack::hide();
  }
  EXPECT_EQ(keptPlans("MNREF"), before);
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "MNREF"}, {"text", "212/2"}, {"state", "none"}}));

  // Without the alarm kind the camera reported nothing is sent.
  device->motionPushEnable.set(std::nullopt);
  camsim_->markLog();
  time().detectionSelect.set(QStringLiteral("1"));
  EXPECT_FALSE(await(time()._ok()).value_or(true));
  EXPECT_TRUE(commandsWith("MNREF", "motion_push_plan1=").empty());
}

// The camera refused the load's plan read: the empty list is not what it holds, so the
// all-day choice cannot be taken as done without a send, and without the alarm kind no
// send can be made. The choice fails, is not stored, and the camera keeps its plans.
TEST_F(DeviceMonitorCamsimTest, AllDayAfterAFailedPlanReadFailsAndIsNotStored) {
  ASSERT_TRUE(devices().setUserSelectDetectionPlan("MNUNR", "3"));
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNUNR"}, {"text", "2017/11"}, {"state", "refuse"}}));
  const auto before = keptPlans("MNUNR");
  auto device = select("MNUNR");
  logic_->onInit();
  // The load asked for the plans and was refused (whether or not its answer is in yet,
  // the tab holds no list the camera reported).
  ASSERT_FALSE(commandsWith("MNUNR", "cmd=2017&command=11&mark=212&type=2&", 10000).empty());
  ASSERT_FALSE(loaded(device));
  ASSERT_TRUE(device->actionPlans.value().empty());
  time().detectionSelect.set(QStringLiteral("0"));
  EXPECT_FALSE(await(time()._ok()).value_or(true));
  EXPECT_EQ(snackText(), QStringLiteral("设置失败，请稍后再试"));
  EXPECT_NE(state().local_detection_select.value(), QStringLiteral("0"));
  EXPECT_EQ(devices().getUserSelectDetectionPlan("MNUNR"), "3");
  EXPECT_EQ(keptPlans("MNUNR"), before);
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNUNR"}, {"text", "2017/11"}, {"state", "none"}}));
}

TEST_F(DeviceMonitorCamsimTest, ACameraSelectedDuringTheLoadShowsNoneOfThePreviousValues) {
  ASSERT_TRUE(devices().setUserSelectDetectionPlan("MNMOT", "1"));
  auto first = listed("MNMOT");
  auto second = listed("MNNOP");
  ASSERT_TRUE(first && second);
  settings_->held = "MNMOT";  // the first camera's plans answer only after the second's
  logic_->onInit();
  manage_->state.deviceModel.set(first);
  manage_->state.deviceModel.set(second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(second->device()); }, 10000));
  EXPECT_EQ(state().local_detection_select.value(), QStringLiteral("0"));
  settings_->open = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->device()->actionPlans.size() == 3; }, 10000));
  QTest::qWait(100);
  EXPECT_EQ(state().local_detection_select.value(), QStringLiteral("0"));  // not the first camera's "3"
  EXPECT_EQ(time().detectionSelect.value(), QStringLiteral("0"));
  EXPECT_FALSE(logic_->plansReadNow(first->device()));
  // The first camera's choice was not worked out from a load that no longer counts
  // (its three plans would have made it "3").
  EXPECT_EQ(devices().getUserSelectDetectionPlan("MNMOT"), "1");
}

TEST_F(DeviceMonitorCamsimTest, ThePlanListLeavesTheChoiceByThePlansLeft) {
  auto device = select("MNMOT");
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device); }, 10000));
  device->motionPushEnable.set(5);
  await(time().jump());
  ASSERT_EQ(planDialogs_, std::vector<bool>{true});  // human detection opens the human plans
  EXPECT_EQ(state().local_detection_select.value(), QStringLiteral("3"));
  device->actionPlans.clear();  // every plan deleted in the dialog
  await(time().jump());
  EXPECT_EQ(state().local_detection_select.value(), QStringLiteral("0"));
  EXPECT_EQ(devices().getUserSelectDetectionPlan("MNMOT"), "0");
}

TEST_F(DeviceMonitorCamsimTest, TheDetectionTimeTextsFollowTheLanguage) {
  EXPECT_EQ(DetectionTimeLogic::rangeText(QStringLiteral("1"), "pl"), QStringLiteral("Od 8:00 rano do 20:00 w nocy"));
  EXPECT_EQ(DetectionTimeLogic::rangeText(QStringLiteral("2"), "pl"), QStringLiteral("Od 20:00 w nocy do 8:00 rano"));
  EXPECT_EQ(DetectionTimeLogic::rangeText(QStringLiteral("1"), "zh"), QStringLiteral("早上08:00 - 晚上20:00启动"));
  EXPECT_EQ(DetectionTimeLogic::rangeText(QStringLiteral("2"), "zh"), QStringLiteral("晚上20:00 - 次日早上08:00启动"));
  EXPECT_EQ(DetectionTimeLogic::sheetHeight("zh"), 448);
  EXPECT_EQ(DetectionTimeLogic::sheetHeight("en"), 520);
}

// The open navigator dialog (the distance or judgement page's), or none.
QDialog* openDialog(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() && dialog->objectName() == name)
      return dialog;
  return nullptr;
}

std::vector<std::string> rowsShown(QWidget* page) {
  std::vector<std::string> names;
  auto* body = page->findChild<QWidget*>("deviceMonitorBody");
  if (!body) return names;
  for (QWidget* child : body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isHidden()) names.push_back(child->objectName().toStdString());
  return names;
}

QString valueOf(QWidget* page, const char* row) {
  auto* view = page->findChild<QWidget*>(row);
  auto* label = view ? view->findChild<QLabel*>("rowValue") : nullptr;
  return label ? label->text() : QString();
}

// A PIR battery camera's tab: the distance, judgement and detection-time rows follow
// what the camera reports, open their pages, and the sheet's daytime choice reaches
// the camera after "确定".
TEST_F(DeviceMonitorCamsimTest, ThePirCamerasRowsOpenTheirPagesAndTheSheetAppliesAChoice) {
  auto desktop = listed("MNPIR");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->isSupportLowPower.set(true);
  device->alarmType.set(0);
  device->alarmLevel.set(2);
  device->supportPirDistanceAdjust.set(1);
  device->supportPeopleDetection.set(1);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = std::make_unique<AppDeviceMonitorPage>();
  page->resize(720, 900);
  page->build();
  page->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device) && device->detectionRange.value() == 3; }, 10000));
  page->rebuildNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(rowsShown(page.get()), (std::vector<std::string>{"AlarmType", "DetectionRange", "LevelSport",
                                                             "HumanoidDetection", "VideoEnable", "monitorGap",
                                                             "monitorThinGap", "HumanPlan"}));
  // A PIR camera's switch shows its alarm level (2: on).
  auto* alarmSwitch = page->findChild<QWidget*>("AlarmType")->findChild<QCheckBox*>("lightSwitch");
  ASSERT_TRUE(alarmSwitch);
  EXPECT_TRUE(alarmSwitch->isChecked());
  EXPECT_EQ(valueOf(page.get(), "DetectionRange"), QStringLiteral("远"));
  EXPECT_EQ(valueOf(page.get(), "HumanoidDetection"), QStringLiteral("开启"));
  EXPECT_EQ(valueOf(page.get(), "HumanPlan"), QStringLiteral("全天侦测"));
  (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("device-monitor-pir"));

  struct Opener {
    const char* row;
    QSize size;
  };
  for (const Opener& opener : {Opener{"DetectionRange", {860, 660}}, Opener{"HumanoidDetection", {650, 450}}}) {
    page->findChild<QPushButton*>(opener.row)->click();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog("navigatorDialog")) != nullptr; }, 5000)) << opener.row;
    EXPECT_EQ(dialog->size(), opener.size) << opener.row;
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog("navigatorDialog"); }, 5000));
  }

  // The detection-time sheet: daytime only, then "确定".
  device->motionPushEnable.set(1);
  page->findChild<QPushButton*>("HumanPlan")->click();
  QDialog* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = openDialog("detectionTimeSheet")) != nullptr; }, 5000));
  auto* daytime = sheet->findChild<QWidget*>("detectionOption1");
  ASSERT_TRUE(daytime);
  daytime->findChild<QPushButton*>("optionTexts")->click();
  EXPECT_TRUE(daytime->findChild<QPushButton*>("optionMark")->property("chosen").toBool());
  EXPECT_TRUE(commandsWith("MNPIR", "motion_push_plan1=").empty());  // nothing before "确定"
  (void)testsupport::grabWidgetPng(sheet, QStringLiteral("device-monitor-time-sheet"));
  sheet->findChild<QPushButton*>("sheetOk")->click();
  EXPECT_FALSE(commandsWith("MNPIR", "motion_push_plan1=" + std::to_string(everyDay(480, 1200)) + "&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(page.get(), "HumanPlan") == QStringLiteral("仅白天侦测"); }, 5000));
  EXPECT_EQ(devices().getUserSelectDetectionPlan("MNPIR"), "1");
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

// The sensitivity sliders: a stop is sent at once (motion sensitivity 9/5/1, humanoid
// 3/2/1 for low to high); stops passed while one is out wait and only the newest goes;
// a refusal puts back the level the camera last took, with "设置失败".
TEST_F(DeviceMonitorCamsimTest, SensitivitySlidersSendTheirLevelsOneAtATimeAndARefusalReturns) {
  using S = SensitivityLogic::Slider;
  auto device = select("MNSEN");
  device->alarmType.set(1);
  device->alarmLevel.set(2);
  ASSERT_TRUE(await(logic_->sensitivity().sliderChange(S::motion, 3)));
  EXPECT_EQ(device->alarmLevel.value(), 3);
  EXPECT_EQ(commandsWith("MNSEN", "motion_armed=1&motion_sensitivity=1&").size(), 1u);

  // A drag from 3 to 1 passes 2: 2 goes, 1 waits and goes next.
  core::launch(logic_->sensitivity().sliderChange(S::byAlarmType, 2), "test");
  core::launch(logic_->sensitivity().sliderChange(S::byAlarmType, 1), "test");
  EXPECT_EQ(device->alarmLevel.value(), 1);  // shown at once
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logic_->sensitivity().sending(S::byAlarmType, "MNSEN"); }, 10000));
  const std::vector<int> order = orderOf("MNSEN", {"motion_sensitivity=5&", "motion_sensitivity=9&"});
  EXPECT_GE(order[0], 0);
  EXPECT_LT(order[0], order[1]);
  EXPECT_EQ(device->alarmLevel.value(), 1);

  // No alarm type the camera reported: nothing goes out, the level returns.
  device->alarmType.set(std::nullopt);
  const size_t before = camsim_->commands("MNSEN").size();
  ASSERT_TRUE(await(logic_->sensitivity().sliderChange(S::byAlarmType, 3)));
  EXPECT_EQ(device->alarmLevel.value(), 1);
  EXPECT_EQ(camsim_->commands("MNSEN").size(), before);
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  core::Snack::hide();

  // Humanoid sensitivity runs the other way on the camera: level 2 is 2, level 3 is 1.
  device->humanSensitLevel.set(5);
  EXPECT_EQ(SensitivityLogic::stopOf(device->humanSensitLevel.value()), 3);
  ASSERT_TRUE(await(logic_->sensitivity().sliderChange(S::humanoid, 1)));
  EXPECT_FALSE(commandsWith("MNSEN", "sensitive=3&").empty());
  EXPECT_EQ(device->humanSensitLevel.value(), 1);
}

TEST_F(DeviceMonitorCamsimTest, ARefusedSensitivityReturnsToTheLevelTheCameraHad) {
  auto device = select("MNSER");
  device->alarmType.set(1);
  device->alarmLevel.set(2);
  std::vector<std::optional<int64_t>> shown;
  auto watch = device->alarmLevel.listen([&](const auto& value) { shown.push_back(value); });
  ASSERT_TRUE(await(logic_->sensitivity().sliderChange(SensitivityLogic::Slider::motion, 3)));
  EXPECT_EQ(shown, (std::vector<std::optional<int64_t>>{3, 2}));
  EXPECT_EQ(device->alarmLevel.value(), 2);
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  EXPECT_EQ(commandsWith("MNSER", "motion_sensitivity=1&").size(), 1u);
}

// A motion camera with AI detection: list A with its sensitivity slider at the level the
// camera reports; moving the slider sends it.
TEST_F(DeviceMonitorCamsimTest, TheMotionCamerasTabShowsListAWithItsSensitivity) {
  auto desktop = listed("MNLSA");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->supportAI.set(1);
  device->alarmType.set(1);
  device->supportPirDistanceAdjust.set(1);
  device->supportPeopleDetection.set(3);
  device->supportHumanDetect.set(1);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = std::make_unique<AppDeviceMonitorPage>();
  page->resize(720, 900);
  page->build();
  page->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device) && device->alarmLevel.value() == 2; }, 10000));
  device->motionPushEnable.set(1);  // motion detection (the camera keeps no plan kind of its own)
  page->rebuildNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(rowsShown(page.get()), (std::vector<std::string>{"MotionCell", "DetectionRange", "HumanoidDetection",
                                                             "HumanTrack", "CloudSwitch", "MotionSensitivity", "monitorGap",
                                                             "monitorGap", "monitorThinGap", "MotionPlan"}));
  // The cloud's recording state was never read here: a busy bar stands in for the switch.
  auto* cloudRow = page->findChild<QWidget*>("CloudSwitch");
  EXPECT_FALSE(cloudRow->findChild<QWidget*>("lightBusy")->isHidden());
  EXPECT_TRUE(cloudRow->findChild<QCheckBox*>("lightSwitch")->isHidden());
  EXPECT_EQ(valueOf(page.get(), "MotionCell"), QStringLiteral("移动侦测"));
  EXPECT_FALSE(page->findChild<QLabel*>("falseAlarmLine")->isHidden());
  auto* slider = page->findChild<QWidget*>("MotionSensitivity")->findChild<QSlider*>("sensitivitySlider");
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->value(), 2);
  (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("device-monitor-motion"));
  slider->setValue(3);
  EXPECT_FALSE(commandsWith("MNLSA", "motion_armed=1&motion_sensitivity=1&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logic_->sensitivity().sending(SensitivityLogic::Slider::motion, "MNLSA"); }, 5000));
  EXPECT_EQ(device->alarmLevel.value(), 3);

  // The type row's tap offers the camera's types; people detection reaches the camera and
  // the row names it, without the false-alarm line.
  QStringList offered;
  logic_->motionType().setChoose([&](QStringList names) -> QCoro::Task<std::optional<QString>> {
    offered = names;
    co_return QStringLiteral("人形侦测");
  });
  page->findChild<QPushButton*>("MotionCell")->click();
  EXPECT_FALSE(commandsWith("MNLSA", "motion_push_plan_enable=5&", 10000).empty());
  EXPECT_EQ(offered, (QStringList{"关闭", "移动侦测", "人形侦测"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(page.get(), "MotionCell") == QStringLiteral("人形侦测"); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logic_->motionType().motionCellLoading.value(); }, 10000));
  EXPECT_TRUE(page->findChild<QLabel*>("falseAlarmLine")->isHidden());
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

// The light switches: a change is busy until 500 ms after the camera's answer; the
// camera keeps what it took, and a refused change turns the switch back.
TEST_F(DeviceMonitorCamsimTest, TheLightSwitchesGoToTheCameraAndTurnBackWhenRefused) {
  auto device = select("MNLIT");
  device->haveWhiteLight.set(true);
  device->haveRedBlueLight.set(true);
  AlarmLightLogic& lights = logic_->alarmLights();
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  ASSERT_TRUE(await(provider->getLightMode(device)).value_or(false));

  core::launch(lights.controlWhiteLightEnable(true), "test");
  EXPECT_TRUE(lights.whiteEnableLoading.value());
  EXPECT_EQ(device->whiteLightMode.value(), AlarmLightLogic::kWhiteOn);  // shown at once
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lights.whiteEnableLoading.value(); }, 10000));
  EXPECT_EQ(device->whiteLightMode.value(), AlarmLightLogic::kWhiteOn);
  EXPECT_FALSE(commandsWith("MNLIT", "cmd=2108&command=1&").empty());
  device->whiteLightMode.set(std::nullopt);
  ASSERT_TRUE(await(provider->getLightMode(device)).value_or(false));
  EXPECT_EQ(device->whiteLightMode.value(), AlarmLightLogic::kWhiteOn);  // what the camera now holds

  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNLIT"}, {"text", "2108/1"}, {"state", "refuse"}}));
  EXPECT_FALSE(await(lights.controlWhiteLightEnable(false)).value_or(true));
  EXPECT_EQ(device->whiteLightMode.value(), AlarmLightLogic::kWhiteOn);
  EXPECT_FALSE(lights.whiteEnableLoading.value());
  EXPECT_FALSE(await(lights.clickRedBlueCell(true)).value_or(true));
  EXPECT_EQ(device->redBlueMode.value(), false);
  EXPECT_FALSE(lights.redBlueLoading.value());
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNLIT"}, {"text", "2108/1"}, {"state", "none"}}));
  EXPECT_TRUE(await(lights.clickRedBlueCell(true)).value_or(false));
  EXPECT_EQ(device->redBlueMode.value(), true);
}

// A PIR camera's alarm video: switching it off asks first ("取消" leaves it on and sends
// nothing); on and off reach the camera with the push switch it reported; a refusal
// turns the switch back.
TEST_F(DeviceMonitorCamsimTest, TheAlarmVideoSwitchAsksBeforeOffAndTurnsBackWhenRefused) {
  auto device = select("MNVID");
  AlarmLightLogic& lights = logic_->alarmLights();
  std::optional<bool> answer = false;
  int asked = 0;
  lights.setQuestion([&](QString, QString) -> QCoro::Task<std::optional<bool>> {
    ++asked;
    co_return answer;
  });
  device->alarmVideoType.set(true);
  EXPECT_FALSE(await(lights.controlAlarmVideo(false)).value_or(true));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(device->alarmVideoType.value(), true);
  EXPECT_TRUE(commandsWith("MNVID", "cmd=2106&command=9&").empty());

  answer = true;
  EXPECT_TRUE(await(lights.controlAlarmVideo(false)).value_or(false));
  const auto off = commandsWith("MNVID", "cmd=2106&command=9&");
  ASSERT_EQ(off.size(), 1u);
  const std::string text = off.front().value("command", "");
  EXPECT_NE(text.find("pirPushSwitch=1&pirPushSwitchVideo=0&"), std::string::npos) << text;
  EXPECT_EQ(device->alarmVideoType.value(), false);
  EXPECT_FALSE(lights.videoEnableLoading.value());

  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNVID"}, {"text", "2106/9"}, {"state", "refuse"}}));
  EXPECT_FALSE(await(lights.controlAlarmVideo(true)).value_or(true));
  EXPECT_EQ(device->alarmVideoType.value(), false);
  EXPECT_EQ(asked, 2);  // switching on asks nothing
}

}  // namespace
}  // namespace pages::device_monitor_camsim_test

namespace pages::device_monitor_camsim_test {
namespace {

std::vector<std::string> threePlans() {
  std::vector<std::string> words(21, "-1");
  words[0] = "36504032";
  words[1] = "34168952";
  words[2] = "35741760";
  return words;
}

TEST_F(DeviceMonitorCamsimTest, TheTypeNamesAndChoicesFollowTheCamerasKind) {
  model::DeviceModel device("X", nullptr);
  struct Row {
    std::optional<int64_t> code;
    bool pixelShift;
    const char* name;
    bool warning;
  };
  for (const Row& row : {Row{0, false, "关闭", false}, Row{1, false, "移动侦测", true}, Row{5, false, "人形侦测", false},
                         Row{6, false, "移动侦测", true}, Row{3, false, "关闭", false}, Row{1, true, "开启", false},
                         Row{6, true, "开启", false}, Row{5, true, "关闭", false}}) {
    device.support_pixel_shift.set(row.pixelShift ? std::optional<std::string>("1") : std::nullopt);
    device.pixel.set(row.pixelShift ? std::optional<int64_t>(300) : std::nullopt);
    device.motionPushEnable.set(row.code);
    EXPECT_EQ(MotionTypeLogic::getMotionName(device, row.code), QString::fromUtf8(row.name)) << *row.code << row.pixelShift;
    EXPECT_EQ(MotionTypeLogic::showsFalseAlarmLine(device), row.warning) << *row.code << row.pixelShift;
  }
  device.supportHumanDetect.set(0);
  EXPECT_EQ(MotionTypeLogic::typeChoices(device), (QStringList{"关闭", "移动侦测"}));
  device.supportHumanDetect.set(1);
  EXPECT_EQ(MotionTypeLogic::typeChoices(device), (QStringList{"关闭", "移动侦测", "人形侦测"}));
}

TEST_F(DeviceMonitorCamsimTest, ATypeChangeResendsOnlyThePlansTheCameraReported) {
  auto device = select("MNTYP");
  device->supportHumanDetect.set(1);
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device); }, 10000));
  MotionTypeLogic& type = logic_->motionType();
  QStringList offered;
  QString answer = QStringLiteral("人形侦测");
  type.setChoose([&](QStringList names) -> QCoro::Task<std::optional<QString>> {
    offered = names;
    co_return QString(answer);  // a copy: co_return would move from the test's variable
  });
  std::vector<QString> asked;
  type.setConfirm([&](QString message) -> QCoro::Task<std::optional<bool>> {
    asked.push_back(message);
    co_return false;
  });

  // People detection: the three plans, 18 x -1 and type 5; the detection switch goes off.
  await(type.clickChangeType());
  EXPECT_EQ(offered.size(), 3);
  const auto sends = commandsWith("MNTYP", "motion_push_plan1=");
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_NE(sends.front().value("command", "").find("motion_push_plan_enable=5&"), std::string::npos);
  EXPECT_FALSE(commandsWith("MNTYP", "motion_armed=0&").empty());
  EXPECT_EQ(device->motionPushEnable.value(), 5);
  EXPECT_EQ(keptPlans("MNTYP"), threePlans());
  EXPECT_FALSE(type.motionCellLoading.value());

  // Off asks first; "取消" sends nothing. The sheet's cancel sends nothing either.
  answer = QStringLiteral("关闭");
  camsim_->markLog();
  await(type.clickChangeType());
  answer = QStringLiteral("取消");
  await(type.clickChangeType());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.front(), QStringLiteral("该设备将不再进行运动检测和录像，确定关闭吗？"));
  EXPECT_TRUE(commandsWith("MNTYP", "motion_push_plan1=").empty());
  EXPECT_EQ(device->motionPushEnable.value(), 5);

  // A new load whose plan read fails: the list the model holds is not sent; the change
  // reads again, that read fails too, and the row says so.
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNTYP"}, {"text", "2017/11"}, {"state", "refuse"}}));
  logic_->_inteDate();
  device->actionPlans.clear();  // what a stale or empty list looks like
  answer = QStringLiteral("移动侦测");
  core::launch(type.clickChangeType(), "test");
  ASSERT_TRUE(type.motionCellLoading.value());
  // A refused read ends only when the session gives up on it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !type.motionCellLoading.value(); }, 20000));
  EXPECT_TRUE(commandsWith("MNTYP", "motion_push_plan1=").empty());
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  EXPECT_EQ(device->motionPushEnable.value(), 5);
  EXPECT_FALSE(type.motionCellLoading.value());
  EXPECT_EQ(keptPlans("MNTYP"), threePlans());
  core::Snack::hide();

  // The read answers again, the load's list still unread: the change reads the camera's
  // plans first and sends those.
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNTYP"}, {"text", "2017/11"}, {"state", "none"}}));
  ASSERT_FALSE(logic_->plansReadNow(device));  // the latest load's read failed
  device->actionPlans.clear();
  await(type.clickChangeType());
  EXPECT_EQ(device->motionPushEnable.value(), 1);
  EXPECT_FALSE(commandsWith("MNTYP", "motion_armed=1&").empty());
  EXPECT_EQ(keptPlans("MNTYP"), threePlans());
}

TEST_F(DeviceMonitorCamsimTest, TheAlarmSwitchSendsTheMotionThenThePeopleTypeAndTurnsBackWhenRefused) {
  auto device = select("MNSWI");
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device); }, 10000));
  // The load's last awaited read: the alarm reads before it have landed (they would
  // otherwise overwrite the switch the test turns).
  ASSERT_FALSE(commandsWith("MNSWI", "cmd=2311&command=1&", 10000).empty());
  device->alarmType.set(1);
  device->alarmLevel.set(0);
  device->supportPeopleDetection.set(1);
  MotionTypeLogic& type = logic_->motionType();
  bool answer = false;
  int asked = 0;
  type.setConfirm([&](QString) -> QCoro::Task<std::optional<bool>> {
    ++asked;
    co_return answer;
  });

  // On: the alarm settings, the plans with 1, motion armed, the plans with 5.
  camsim_->markLog();
  EXPECT_TRUE(await(type.turnAlarm(true)).value_or(false));
  const std::vector<int> order = orderOf("MNSWI", {"motion_armed=1&", "motion_push_plan_enable=1&", "motion_push_plan_enable=5&"});
  for (size_t i = 0; i < order.size(); ++i) EXPECT_GE(order[i], 0) << i;
  EXPECT_LT(order[1], order[2]);
  EXPECT_EQ(device->motionPushEnable.value(), 5);
  EXPECT_EQ(device->alarmStatus.value(), true);
  EXPECT_FALSE(type.alaramTypeLoading.value());
  std::vector<std::string> one(21, "-1");
  one[0] = "36504032";
  EXPECT_EQ(keptPlans("MNSWI"), one);

  // Off declined: back on, nothing sent.
  camsim_->markLog();
  EXPECT_FALSE(await(type.turnAlarm(false)).value_or(true));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(device->alarmStatus.value(), true);
  EXPECT_EQ(device->alarmLevel.value(), 2);
  EXPECT_TRUE(camsim_->commands("MNSWI").empty());

  // Off confirmed on a PIR camera with people detection, its plan write refused: the
  // switch shows on again.
  answer = true;
  device->alarmType.set(0);
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "MNSWI"}, {"text", "212/2"}, {"state", "refuse"}}));
  EXPECT_FALSE(await(type.turnAlarm(false)).value_or(true));
  EXPECT_EQ(device->alarmStatus.value(), true);
  EXPECT_EQ(device->alarmLevel.value(), 2);
  EXPECT_FALSE(type.alaramTypeLoading.value());

  // Super power saving: nothing goes to the camera.
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "MNSWI"}, {"text", "212/2"}, {"state", "none"}}));
  device->lowMode.set(model::LowMode::veryLow);
  camsim_->markLog();
  EXPECT_FALSE(await(type.turnAlarm(false)).value_or(true));
  EXPECT_TRUE(camsim_->commands("MNSWI").empty());
  EXPECT_EQ(device->alarmStatus.value(), true);
}

// The record length of a battery camera: the row shows the camera's length, the dialog
// offers automatic and 5 to 30 seconds with 30 marked for the camera's 60, and each choice
// goes to the camera with the dialog left open (automatic as 10 seconds in automatic mode).
TEST_F(DeviceMonitorCamsimTest, TheRecordLengthDialogMarksTheCamerasLengthAndSendsEachChoice) {
  auto desktop = listed("MNREC");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->isSupportLowPower.set(true);
  device->alarmType.set(0);
  device->supportAutoRecordMode.set(2);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = std::make_unique<AppDeviceMonitorPage>();
  page->resize(720, 900);
  page->build();
  page->show();
  VideoTimeLogic& time = logic_->videoTime();
  ASSERT_TRUE(QTest::qWaitFor([&] { return time._videoDuration.value() == 30 && loaded(device); }, 10000))
      << time._videoDuration.value();
  EXPECT_EQ(device->alarmTime.value(), 60);
  page->rebuildNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(valueOf(page.get(), "VideoTime"), QStringLiteral("60s"));

  page->findChild<QPushButton*>("VideoTime")->click();
  QDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog("videoTimeDialog")) != nullptr; }, 5000));
  const auto offered = [&] {
    std::vector<std::string> names;
    for (auto* row : dialog->findChildren<QPushButton*>())
      if (row->objectName().startsWith("durationOption") && !row->isHidden())
        names.push_back(row->objectName().toStdString() + (row->property("chosen").toBool() ? "*" : ""));
    return names;
  };
  EXPECT_EQ(offered(), (std::vector<std::string>{"durationOption1", "durationOption5", "durationOption10",
                                                 "durationOption15", "durationOption30*"}));
  (void)testsupport::grabWidgetPng(dialog, QStringLiteral("device-monitor-record-length"));

  dialog->findChild<QPushButton*>("durationOption1")->click();
  EXPECT_FALSE(commandsWith("MNREC", "CloudVideoDuration=10&autoRecordMode=1&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(page.get(), "VideoTime") == QStringLiteral("自动"); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return offered().size() == 5 && offered()[0] == "durationOption1*"; }, 5000));
  dialog->findChild<QPushButton*>("durationOption15")->click();
  EXPECT_FALSE(commandsWith("MNREC", "CloudVideoDuration=15&autoRecordMode=0&", 5000).empty());
  // Each choice ends with the PIR level: both have gone out (and been answered) before the next step.
  ASSERT_TRUE(QTest::qWaitFor([&] { return commandsWith("MNREC", "cmd=2106&command=4&humanDetection=2&").size() >= 2; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(page.get(), "VideoTime") == QStringLiteral("15s"); }, 5000));
  EXPECT_TRUE(dialog->isVisible());
  dialog->reject();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog("videoTimeDialog"); }, 5000));
  QApplication::setActiveWindow(&window_);

  // The alarm settings carry the alarm kind and level: unknown, nothing goes out.
  device->alarmType.set(std::nullopt);
  camsim_->markLog();
  EXPECT_FALSE(await(time._clickDurationCell(5)).value_or(true));
  EXPECT_TRUE(camsim_->commands("MNREC").empty());
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

// The siren row shows what the camera reports; its dialog's switch sends each change, and a
// refused one leaves the state the camera confirmed.
TEST_F(DeviceMonitorCamsimTest, TheSirenDialogSendsItsSwitchAndKeepsWhatTheCameraConfirmed) {
  auto desktop = listed("MNSIR");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->alarmType.set(1);
  device->alarmStatus.set(true);
  device->haveSiren.set(true);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = std::make_unique<AppDeviceMonitorPage>();
  page->resize(720, 900);
  page->build();
  page->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device) && device->alarmSirenMode.value().has_value(); }, 10000));
  page->rebuildNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(valueOf(page.get(), "SirenWidget"), QStringLiteral("关闭"));

  page->findChild<QPushButton*>("SirenWidget")->click();
  QDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog("sirenDialog")) != nullptr; }, 5000));
  auto* toggle = dialog->findChild<QCheckBox*>("sirenSwitch");
  ASSERT_TRUE(toggle);
  EXPECT_FALSE(toggle->isChecked());
  (void)testsupport::grabWidgetPng(dialog, QStringLiteral("device-monitor-siren"));
  toggle->click();
  EXPECT_FALSE(commandsWith("MNSIR", "sirenMode=1&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(page.get(), "SirenWidget") == QStringLiteral("开启"); }, 5000));

  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNSIR"}, {"text", "2108/1"}, {"state", "refuse"}}));
  toggle->click();
  EXPECT_FALSE(commandsWith("MNSIR", "sirenMode=0&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->alarmSirenMode.value() == true && toggle->isChecked(); }, 5000));
  EXPECT_EQ(valueOf(page.get(), "SirenWidget"), QStringLiteral("开启"));
  dialog->reject();
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

// The detection frequency of a battery camera by its alarm level: the row names the
// camera's level, the dialog marks it, a choice goes to the camera at once, and a refused
// one puts back the level and the mark with "设置失败".
TEST_F(DeviceMonitorCamsimTest, TheFrequencyDialogSendsTheLevelAndARefusalPutsBackTheCamerasOwn) {
  auto desktop = listed("MNFRQ");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->isSupportLowPower.set(true);
  device->alarmType.set(0);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = std::make_unique<AppDeviceMonitorPage>();
  page->resize(720, 900);
  page->build();
  page->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device) && valueOf(page.get(), "LevelSport") == QStringLiteral("一般"); },
                              10000));

  page->findChild<QPushButton*>("LevelSport")->click();
  QDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog("frequencyDialog")) != nullptr; }, 5000));
  const auto marks = [&] {
    std::string marked;
    for (int i = 0; i < 3; ++i) {
      auto* row = dialog->findChild<QPushButton*>(QStringLiteral("frequencyOption%1").arg(i));
      marked += !row ? "?" : row->property("chosen").toBool() ? "*" : "-";
    }
    return marked;
  };
  EXPECT_EQ(marks(), "-*-");  // frequent, normal, regular
  (void)testsupport::grabWidgetPng(dialog, QStringLiteral("device-monitor-frequency"));

  dialog->findChild<QPushButton*>("frequencyOption0")->click();
  EXPECT_FALSE(commandsWith("MNFRQ", "cmd=2106&command=4&humanDetection=3&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(page.get(), "LevelSport") == QStringLiteral("频繁"); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == "*--"; }, 5000));
  // The camera's answer (the row showed the choice at once).
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic_->frequencyLevel().tempAlarmLevel == 3; }, 10000));

  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNFRQ"}, {"text", "2106/4"}, {"state", "refuse"}}));
  QApplication::setActiveWindow(&window_);
  camsim_->markLog();
  const auto refused = await(logic_->frequencyLevel().clickFrequenCell(2));  // "定期"
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(*refused);
  EXPECT_EQ(device->alarmLevel.value(), 3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == "*--" && valueOf(page.get(), "LevelSport") == QStringLiteral("频繁"); },
                              5000));
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNFRQ"}, {"text", "2106/4"}, {"state", "none"}}));
  dialog->reject();
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

// The tab's page, built for the selected camera.
std::unique_ptr<AppDeviceMonitorPage> openPage() {
  auto page = std::make_unique<AppDeviceMonitorPage>();
  page->resize(720, 900);
  page->build();
  page->show();
  return page;
}

// A mains motion camera without AI detection, armed, on human detection (so no motion
// sensitivity is read): the load reads its alarm settings all the same, and the alarm
// switch shows it armed.
TEST_F(DeviceMonitorCamsimTest, AMainsCamerasAlarmSwitchShowsTheArmedStateTheLoadRead) {
  auto desktop = listed("MNHUM");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->alarmType.set(1);
  ASSERT_FALSE(device->alarmStatus.value());
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = openPage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device) && device->motionPushEnable.value() == 5; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->alarmStatus.value() == true; }, 10000)) << "the alarm settings were not read";
  const auto toggle = [&] {
    QWidget* row = page->findChild<QWidget*>("AlarmType");
    return row ? row->findChild<QCheckBox*>("lightSwitch") : nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return toggle() && toggle()->isChecked(); }, 5000));
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

TEST_F(DeviceMonitorCamsimTest, TheIntervalSliderSendsTheStopTakenOnReleaseAndReturnsWhenRefused) {
  auto desktop = listed("MNINT");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->isSupportLowPower.set(true);
  device->isBK.set(true);
  device->supportSleepCheckInterval.set(1);
  device->alarmType.set(0);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = openPage();
  // The camera's 45 s is no stop: the slider stands on 1 min.
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device) && device->triggerInterval.value() == 45; }, 10000));
  auto* slider = page->findChild<QSlider*>("intervalSlider");
  ASSERT_TRUE(slider);
  ASSERT_TRUE(QTest::qWaitFor([&] { return slider->value() == 2; }, 5000));
  EXPECT_EQ(logic_->motionInterval().motionIntervalLevel.value(), 2);

  // A drag sends nothing until the slider is let go on stop 3.
  camsim_->markLog();
  slider->setSliderDown(true);
  slider->setSliderPosition(4);
  slider->setSliderPosition(3);
  EXPECT_EQ(logic_->motionInterval().motionIntervalLevel.value(), 2);
  slider->setSliderDown(false);
  EXPECT_FALSE(commandsWith("MNINT", "cmd=2106&command=4&humanDetection=2&SleepCheckIntervalSwitch=1&SleepCheckIntervalDuration=180", 5000).empty());
  EXPECT_EQ(commandsWith("MNINT", "SleepCheckIntervalDuration=300").size(), 0u);
  EXPECT_EQ(device->sleepCheckDuration.value(), 180);
  // Released on its own stop: nothing goes out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return commandsWith("MNINT", "SleepCheckIntervalDuration=180").size() == 1; }, 5000));
  const auto same = await(logic_->motionInterval().changeMotionInterval(3));
  ASSERT_TRUE(same.has_value());
  EXPECT_FALSE(*same);

  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNINT"}, {"text", "2106/4"}, {"state", "refuse"}}));
  QApplication::setActiveWindow(&window_);
  const auto refused = await(logic_->motionInterval().changeMotionInterval(4));
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(*refused);
  EXPECT_EQ(logic_->motionInterval().motionIntervalLevel.value(), 3);
  // The page may have rebuilt its rows: the slider of the page now.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto* now = page->findChild<QSlider*>("intervalSlider");
    return now && now->value() == 3;
  }, 5000));
  EXPECT_EQ(device->sleepCheckDuration.value(), 180);
  EXPECT_TRUE(device->sleepCheckIntervalSwitch.value());
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  EXPECT_EQ(commandsWith("MNINT", "SleepCheckIntervalDuration=180").size(), 1u);
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNINT"}, {"text", "2106/4"}, {"state", "none"}}));
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

TEST_F(DeviceMonitorCamsimTest, TheLoiteringSwitchIsSentAndARefusalTurnsItBackAfterHalfASecond) {
  auto desktop = listed("MNWAN");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->isSupportLowPower.set(true);
  device->alarmType.set(0);
  device->supportLingerCheck.set(1);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = openPage();
  // The load's reads: the PIR level and the camera's loitering switch (on).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return loaded(device) && device->alarmLevel.value() == 2 && device->lingerCheckIntervalSwitch.value(); }, 10000));
  const auto toggle = [&] {
    QWidget* row = page->findChild<QWidget*>("WanderDetection");
    return row ? row->findChild<QCheckBox*>("lightSwitch") : nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return toggle() && toggle()->isChecked(); }, 5000));

  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  camsim_->markLog();
  toggle()->click();
  EXPECT_FALSE(
      commandsWith("MNWAN", "cmd=2106&command=4&humanDetection=2&LingerCheckIntervalSwitch=0&LingerCheckIntervalSDuration=15", 5000)
          .empty());
  EXPECT_TRUE(logic_->wanderDetection().wanderDetectionLoading.value());
  EXPECT_FALSE(toggle()->isVisibleTo(page.get()));  // the busy bar in its place
  // The fake clock moves with the polls: the busy mark stays for the answer and 500 ms more.
  const auto settled = [&] {
    clock.advance(10ms);
    return !logic_->wanderDetection().wanderDetectionLoading.value();
  };
  const auto started = clock.monotonic();
  ASSERT_TRUE(QTest::qWaitFor(settled, 5000));
  EXPECT_GE(clock.monotonic() - started, 500ms);
  EXPECT_FALSE(device->lingerCheckIntervalSwitch.value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return toggle() && toggle()->isVisibleTo(page.get()) && !toggle()->isChecked(); }, 5000));

  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNWAN"}, {"text", "2106/4"}, {"state", "refuse"}}));
  auto change = logic_->wanderDetection().clickWanderDetection(true);
  EXPECT_TRUE(device->lingerCheckIntervalSwitch.value());
  // Refused: the switch stays as chosen while the busy mark shows, then turns back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return commandsWith("MNWAN", "LingerCheckIntervalSwitch=1").size() == 1; }, 5000));
  EXPECT_TRUE(logic_->wanderDetection().wanderDetectionLoading.value());
  EXPECT_TRUE(device->lingerCheckIntervalSwitch.value());
  const auto refusedAt = clock.monotonic();
  ASSERT_TRUE(QTest::qWaitFor(settled, 5000));
  EXPECT_GE(clock.monotonic() - refusedAt, 500ms);
  const auto refused = await(std::move(change));
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(*refused);
  EXPECT_FALSE(device->lingerCheckIntervalSwitch.value());
  EXPECT_TRUE(snackText().isEmpty());  // no message for this one
  ASSERT_TRUE(QTest::qWaitFor([&] { return toggle() && toggle()->isVisibleTo(page.get()) && !toggle()->isChecked(); }, 5000));
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNWAN"}, {"text", "2106/4"}, {"state", "none"}}));
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

TEST_F(DeviceMonitorCamsimTest, TheIntervalListMarksTheCamerasOwnIntervalAndSendsAChoice) {
  auto desktop = listed("MNTRG");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device) && device->triggerInterval.value() == 300; }, 10000));
  auto page = openPage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf(page.get(), "FrequencyDetection") == QStringLiteral("中"); }, 5000));

  // At rest only the selection and this test hold the model; a read of the intervals lets
  // go of every hold it took on it, and no more.
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.use_count() == 2; }, 5000)) << device.use_count();
  EXPECT_TRUE(await(logic_->frequencyDetection().getFrequecyDetection()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return device.use_count() == 2; }, 5000)) << device.use_count();

  // A tap reads the intervals again before the dialog opens.
  camsim_->markLog();
  page->findChild<QPushButton*>("FrequencyDetection")->click();
  QDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog("frequencyDialog")) != nullptr; }, 5000));
  EXPECT_FALSE(commandsWith("MNTRG", "cmd=2311&command=1&").empty());
  const auto rows = [&] {
    std::string marked;
    for (int i = 0; i < 3; ++i) {
      auto* row = dialog->findChild<QPushButton*>(QStringLiteral("frequencyOption%1").arg(i));
      if (!row) return std::string("?");
      QStringList texts;
      for (auto* label : row->findChildren<QLabel*>()) texts << label->text();
      marked += (row->property("chosen").toBool() ? "*" : "-") + texts.join(QLatin1Char('|')).toStdString() + " ";
    }
    return marked;
  };
  const std::string shown = rows();
  EXPECT_NE(shown.find("高"), std::string::npos) << shown;
  EXPECT_NE(shown.find("间隔60S"), std::string::npos) << shown;
  const auto marks = [&] {
    std::string marked;
    for (int i = 0; i < 3; ++i) {
      auto* row = dialog->findChild<QPushButton*>(QStringLiteral("frequencyOption%1").arg(i));
      marked += !row ? "?" : row->property("chosen").toBool() ? "*" : "-";
    }
    return marked;
  };
  EXPECT_EQ(marks(), "-*-");  // high 60, middle 300, low 600
  EXPECT_NE(shown.find("间隔300S"), std::string::npos) << shown;
  EXPECT_NE(shown.find("间隔600S"), std::string::npos) << shown;
  (void)testsupport::grabWidgetPng(dialog, QStringLiteral("device-monitor-frequency-intervals"));

  dialog->findChild<QPushButton*>("frequencyOption0")->click();
  EXPECT_FALSE(commandsWith("MNTRG", "cmd=2311&command=2&trigger_interval=60&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == "*--" && valueOf(page.get(), "FrequencyDetection") == QStringLiteral("高"); },
                              5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic_->frequencyDetection().tempSleepCheckDuration == 60; }, 10000));

  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNTRG"}, {"text", "2311/2"}, {"state", "refuse"}}));
  QApplication::setActiveWindow(&window_);
  EXPECT_TRUE(await(logic_->frequencyDetection().cells().clickFrequenCell(2)));  // "低", refused
  EXPECT_EQ(device->triggerInterval.value(), 60);
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == "*--" && valueOf(page.get(), "FrequencyDetection") == QStringLiteral("高"); },
                              5000));
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNTRG"}, {"text", "2311/2"}, {"state", "none"}}));

  // An interval that is none of the three: nothing marked, the row reads "低".
  device->triggerInterval.set(120);
  logic_->frequencyDetection().initFrequency2SampleData();
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == "---" && valueOf(page.get(), "FrequencyDetection") == QStringLiteral("低"); },
                              5000));
  dialog->reject();
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}
}  // namespace
}  // namespace pages::device_monitor_camsim_test

namespace pages::device_monitor_camsim_test {
namespace {

// The vehicle row shows once the camera reports support; each switch moves only with the
// camera's answer, framing goes out with detection on, and a refusal turns back with
// "设置失败".
TEST_F(DeviceMonitorCamsimTest, TheVehicleRowFollowsTheCameraAndARefusalTurnsBack) {
  auto desktop = listed("MNVEH");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->alarmType.set(1);
  device->alarmStatus.set(true);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  auto page = openPage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().isSupportVehicleDetection.value(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device); }, 10000));
  page->rebuildNow();
  QCoreApplication::processEvents();
  const auto shown = rowsShown(page.get());
  ASSERT_NE(std::find(shown.begin(), shown.end(), "VehicleDetection"), shown.end()) << testing::PrintToString(shown);
  // The tab rebuilds its rows as values land: each step finds them again.
  const auto row = [&] { return page->findChild<QWidget*>("VehicleDetection"); };
  const auto detection = [&] {
    return row()->findChild<QWidget*>("vehicleDetectionCell")->findChild<QCheckBox*>("lightSwitch");
  };
  const auto frameCell = [&] { return row()->findChild<QWidget*>("vehicleFrameOidCell"); };
  ASSERT_TRUE(row());
  EXPECT_FALSE(detection()->isChecked());
  EXPECT_TRUE(frameCell()->isHidden());

  detection()->click();
  EXPECT_FALSE(commandsWith("MNVEH", "cmd=4600&command=1&enable=1&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state().isVehicleDetectionLoading.value(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(detection()->isChecked());
  EXPECT_FALSE(frameCell()->isHidden());
  frameCell()->findChild<QCheckBox*>("lightSwitch")->click();
  EXPECT_FALSE(commandsWith("MNVEH", "cmd=4600&command=1&enable=1&frame_oid=1&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().isEnableVehicleDetectionFrameOid.value(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(frameCell()->findChild<QCheckBox*>("lightSwitch")->isChecked());
  // The detection switch is drawn at 0.7 of a normal switch.
  const auto indicator = [](QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).size();
  };
  const QSize normal = indicator(frameCell()->findChild<QCheckBox*>("lightSwitch"));
  EXPECT_EQ(indicator(detection()), QSize(qRound(normal.width() * 0.7), qRound(normal.height() * 0.7)));
  (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("device-monitor-vehicle"));

  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNVEH"}, {"text", "4600/1"}, {"state", "refuse"}}));
  detection()->click();
  EXPECT_TRUE(state().isVehicleDetectionLoading.value());
  // While the camera has not answered, a 24 × 24 progress ring stands in for the switch.
  const auto* ring =
      qobject_cast<widgets::ProgressSpinner*>(row()->findChild<QWidget*>("vehicleDetectionCell")->findChild<QWidget*>("lightBusy"));
  ASSERT_TRUE(ring);
  EXPECT_FALSE(ring->isHidden());
  EXPECT_EQ(ring->size(), QSize(24, 24));
  EXPECT_TRUE(detection()->isHidden());
  (void)testsupport::grabWidgetPng(row(), QStringLiteral("device-monitor-vehicle-waiting"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state().isVehicleDetectionLoading.value(); }, 20000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(state().isEnableVehicleDetection.value());
  EXPECT_TRUE(detection()->isChecked());
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  ASSERT_TRUE(camsim_->control({{"cmd", "trans_fault"}, {"device", "MNVEH"}, {"text", "4600/1"}, {"state", "none"}}));
  camsim_->markLog();
  ASSERT_TRUE(camsim_->control({{"cmd", "family_values"}, {"device", "MNVEH"}}));
  std::string enable, frame;
  for (const auto& entry : camsim_->readLog())
    if (entry.value("event", "") == "family_values" && entry.value("device", "") == "MNVEH") {
      enable = entry.at("values").value("vehicle/enable", "");
      frame = entry.at("values").value("vehicle/frame_oid", "");
    }
  EXPECT_EQ(enable, "1");
  EXPECT_EQ(frame, "1");
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());

}

// The framing and tracking rows show what the load read from the camera; the area row
// opens the editor for the motion area, or the people area while the type is 5.
TEST_F(DeviceMonitorCamsimTest, TheFollowRowsShowTheCamerasStateAndTheAreaRowOpensItsKind) {
  auto desktop = listed("MNMOT");
  ASSERT_TRUE(desktop);
  auto device = desktop->device();
  device->supportAI.set(0);
  device->supportHumanDetect.set(1);
  device->supportHumanoidFrame.set(1);
  device->supportMotionArea.set(1);
  locator_->put<AppDeviceMonitorLogic>(logic_);
  manage_->state.deviceModel.set(desktop);
  logic_->onInit();
  std::vector<CustomAreaType> opened;
  logic_->regionalCell().setOpener([&](std::shared_ptr<model::DeviceModel>, CustomAreaType kind) -> QCoro::Task<void> {
    opened.push_back(kind);
    co_return;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->humanFrame.value() && device->humanTrack.value(); }, 10000));
  device->alarmType.set(1);
  device->alarmStatus.set(true);
  auto page = openPage();
  QCoreApplication::processEvents();
  const auto shown = rowsShown(page.get());
  for (const char* row : {"HumanFram", "HumanTrack", "RegionalCell"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << row;
  EXPECT_EQ(valueOf(page.get(), "HumanFram"), QStringLiteral("关闭"));
  EXPECT_EQ(valueOf(page.get(), "HumanTrack"), QStringLiteral("关闭"));
  device->humanTrack.set(1);
  EXPECT_EQ(valueOf(page.get(), "HumanTrack"), QStringLiteral("开启"));
  device->humanFrame.set(2);  // any number but 1 is off
  EXPECT_EQ(valueOf(page.get(), "HumanFram"), QStringLiteral("关闭"));
  EXPECT_EQ(valueOf(page.get(), "RegionalCell"), QStringLiteral("自定义区域"));
  (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("device-monitor-follow-rows"));

  page->findChild<QPushButton*>("RegionalCell")->click();
  device->motionPushEnable.set(5);
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QPushButton*>("RegionalCell") != nullptr; }, 5000));
  page->findChild<QPushButton*>("RegionalCell")->click();
  EXPECT_EQ(opened, (std::vector<CustomAreaType>{CustomAreaType::MoveDetect, CustomAreaType::HumanDetect}));
  EXPECT_EQ(followStateName(std::nullopt), QString());
  page.reset();
  locator_->deleteByKey(core::Locator::keyOf<AppDeviceMonitorLogic>());
}

// Answers for a camera no longer selected leave the tab alone: a late read does not show
// the row for the next camera, and a late switch answer neither moves the new camera's
// switch nor shows a message.
TEST_F(DeviceMonitorCamsimTest, ALateVehicleAnswerAfterAnotherSelectionChangesNothing) {
  auto device = select("MNVEH");
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().isSupportVehicleDetection.value(); }, 10000));
  settings_->vehicleHeld = "MNVEH";
  core::launch(logic_->vehicleDetection().setVehicleDetectionEnabled(true), "test");
  EXPECT_TRUE(state().isVehicleDetectionLoading.value());
  // Pressed again while waiting: nothing more.
  core::launch(logic_->vehicleDetection().setVehicleDetectionEnabled(true), "test");
  auto other = select("MNMOT");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !commandsWith("MNMOT", "cmd=4600&command=0&").empty(); }, 10000));
  settings_->vehicleHeld.clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->isEnableVehicleDetection.value(); }, 10000));  // the camera took it
  QTest::qWait(200);
  EXPECT_EQ(commandsWith("MNVEH", "cmd=4600&command=1&").size(), 1u);
  EXPECT_FALSE(state().isEnableVehicleDetection.value());
  EXPECT_FALSE(state().isVehicleDetectionLoading.value());
  EXPECT_FALSE(state().isSupportVehicleDetection.value());  // MNMOT has no vehicle function
  EXPECT_EQ(snackText(), QString());

  // The read of a camera selected away from before it answered shows nothing.
  settings_->vehicleHeld = "MNVEH";
  manage_->state.deviceModel.set(listed("MNVEH"));
  manage_->state.deviceModel.set(listed("MNMOT"));
  settings_->vehicleHeld.clear();
  QTest::qWait(500);
  ASSERT_FALSE(commandsWith("MNVEH", "cmd=4600&command=0&").empty());
  EXPECT_FALSE(state().isSupportVehicleDetection.value());
  (void)other;
}

// A type change reads the sensitivity of the new type, and the alarm-sound name of the
// chosen type: the camera's named sound while it is on, else "无".
TEST_F(DeviceMonitorCamsimTest, ATypeChangeReadsItsSensitivityAndItsAlarmSound) {
  auto device = select("MNSND");
  device->alarmType.set(1);  // a motion-alarm camera: PIR cameras have no motion sensitivity
  device->supportAI.set(1);
  device->supportHumanDetect.set(1);
  device->supportVoiceTypedef.set(1);
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(device) && device->motionPushEnable.value() == 1; }, 10000));
  QTest::qWait(300);
  MotionTypeLogic& type = logic_->motionType();
  QString answer = QStringLiteral("人形侦测");
  type.setChoose([&](QStringList) -> QCoro::Task<std::optional<QString>> { co_return QString(answer); });
  camsim_->markLog();
  await(type.clickChangeType());
  EXPECT_EQ(device->motionPushEnable.value(), 5);
  EXPECT_FALSE(commandsWith("MNSND", "cmd=2126&command=1&mark=", 5000).empty());  // human sensitivity
  EXPECT_FALSE(commandsWith("MNSND", "cmd=2135&command=1&voicetype=1&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().soundConfigModel->deviceSoundName.value().has_value(); }, 5000));
  EXPECT_EQ(state().soundConfigModel->deviceSoundName.value(), QStringLiteral("hello.wav"));

  answer = QStringLiteral("移动侦测");
  QTest::qWait(1100);  // past the second in which the parameters read last would be reused
  camsim_->markLog();
  await(type.clickChangeType());
  EXPECT_EQ(device->motionPushEnable.value(), 1);
  EXPECT_FALSE(commandsWith("MNSND", "get_params.cgi", 5000).empty());  // motion sensitivity
  EXPECT_FALSE(commandsWith("MNSND", "cmd=2135&command=1&voicetype=3&", 5000).empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().soundConfigModel->deviceSoundName.value().has_value(); }, 5000));
  EXPECT_EQ(state().soundConfigModel->deviceSoundName.value(), QStringLiteral("无"));
}

}  // namespace
}  // namespace pages::device_monitor_camsim_test
