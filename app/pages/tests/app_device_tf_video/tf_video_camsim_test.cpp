// The memory-card recording tab against camsim with the real sessions and settings
// provider: the load's reads, the recording-type writes camsim then keeps (and none of
// plan words not read), and the format with its progress, its refusal and its time
// limit on a fake clock.
#include <QApplication>
#include <QFrame>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "connect_fixture.h"
#include "core/coro.h"
#include "core/clock.h"
#include "core/fake_clock.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "device/commands/camera_command.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_action_plan/app_action_plan_config.h"
#include "pages/app_device_tf_video/app_device_tf_video_logic.h"
#include "pages/app_device_tf_video/app_device_tf_video_page.h"
#include "widget_grab.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "translations/app_translation_service.h"
#include "widgets/controls/wheel_step_picker.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages::tf_video_camsim_test {
namespace {

using device::CameraConnectState;
using namespace std::chrono_literals;

// Supplies the device management state under the top bar's interface, so the tab's logic finds its
// selected device without a real top bar.
class ManageStateHolder final : public widgets::TopBarLogic {
 public:
  widgets::AppDeviceManageState& manageState() override { return state; }
  widgets::AppDeviceManageState state;
};

// Checks the application-wide message and the page's own kind, and returns the first that is not
// hidden, or an empty string. Tests compare it with an exact text, so a missing message fails
// them.
QString snackText() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (const char* name : {"snackMessage", "pageSnackMessage"})
      for (auto* frame : top->findChildren<QFrame*>(name))
        if (!frame->isHidden())
          if (auto* label = frame->findChild<QLabel*>("overlayText")) return label->text();
  return {};
}

// The real provider, whose timed-plan reads of one camera fail while `failPlans` is set,
// and whose card-status reads of one camera wait while `holdStatus` names it.
class GatedSettings final : public model::DeviceSettingProvider {
 public:
  // The id of the camera whose timed-plan read fails; empty lets reads through.
  std::string failPlans;
  // The id of the camera whose status read waits; clearing it releases the read.
  std::string holdStatus;

 protected:
  // The failing read returns before the real provider is called, so no command reaches the camera
  // and its plans stay unread in the model.
  QCoro::Task<bool> do_getReocrdPlan(model::ModelPtr model) override {
    if (!failPlans.empty() && model->id == failPlans) co_return false;
    co_return co_await DeviceSettingProvider::do_getReocrdPlan(std::move(model));
  }
  // The gate is looked at again after each sleep, so the read goes on shortly after the name is
  // cleared. The model is a by-value parameter and lives in the coroutine's frame, which keeps it
  // alive through the wait.
  QCoro::Task<bool> do_tfStatus(model::ModelPtr model) override {
    while (!holdStatus.empty() && model->id == holdStatus) co_await core::sleepFor(std::chrono::milliseconds(10));
    co_return co_await DeviceSettingProvider::do_tfStatus(std::move(model));
  }
};

// The timed plans that the devices start with, with the switch on. The tests repeat these three
// words as text or numbers, so a change here has to be made there too.
constexpr const char* kThreePlans = R"({"mark": "212", "type": 3, "values": {"record_plan": [36504032, 34168952, 35741760], "record_plan_enable": 1}})";
// One motion plan with its switch off, in the same answer form but under its own type and keys.
constexpr const char* kMotionPlan = R"({"mark": "212", "type": 1, "values": {"motion_record_plan": [36504032], "motion_record_plan_enable": 0}})";

class TfVideoCamsimTest : public device::connect_test::ConnectFixture {
 protected:
  // camsim is started once for the whole suite, so what a test writes to a device stays there for
  // the tests that follow.
  static void SetUpTestSuite() {
    // TFDAY, TFNOP, TFLOD, TFPAG, TFPLN, TFOLA, TFREJ: three timed plans and one motion plan
    // (one camera per test that changes them, so no test sees another's writes; TFOLA and
    // TFREJ record by plan, the others all day). TFFMT formats in 10 s, TFSLW and TFOUT
    // never finish, TFREF refuses the format.
    const std::string plans = std::string(R"({"trans_cmd_string.cgi": {"plans": [)") + kThreePlans + "," + kMotionPlan + "]}}";
    // The plan JSON is spliced into the raw string wherever a device needs it. An id added here
    // also needs its prefix in SetUp() and, if a test writes to it, should not be shared with
    // another test.
    startCamsim(nlohmann::json::parse(R"({"devices": [
      {"id": "TFDAY", "password": "pw", "families": )" + plans + R"(},
      {"id": "TFNOP", "password": "pw", "families": )" + plans + R"(},
      {"id": "TFLOD", "password": "pw", "families": )" + plans + R"(},
      {"id": "TFPAG", "password": "pw", "families": )" + plans + R"(},
      {"id": "TFPLN", "password": "pw", "families": )" + plans + R"(},
      {"id": "TFOLA", "password": "pw", "families": )" + plans + R"(, "card": {"record": {"record_time_enable": 0}}},
      {"id": "TFOLB", "password": "pw"},
      {"id": "TFREJ", "password": "pw", "families": )" + plans + R"(, "card": {"record": {"record_time_enable": 0}}},
      {"id": "TFOUT", "password": "pw", "card": {"format_ms": 600000}},
      {"id": "TFFMT", "password": "pw", "card": {"format_ms": 10000, "record": {"sdtotal": 30000, "sdfree": 100}}},
      {"id": "TFSLW", "password": "pw", "card": {"format_ms": 600000}},
      {"id": "TFREF", "password": "pw", "card": {"format_refuse": true}},
      {"id": "TFNVR01", "kind": "nvr", "password": "pw", "channel_count": 3},
      {"id": "TFNVP01", "kind": "nvr", "password": "pw", "channel_count": 3},
      {"id": "TFNVS01", "kind": "nvr", "password": "pw", "channel_count": 3,
       "families": {"nvr:ipc_setrecconf": {"refuse": true}}}]})"));
  }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    // Prefixes are the first four letters of the ids, so one can serve several devices: TFOL
    // covers TFOLA and TFOLB, TFRE covers TFREJ and TFREF, and TFNV the three recorders.
    for (const char* prefix : {"TFDA", "TFNO", "TFLO", "TFPA", "TFPL", "TFOL", "TFFM", "TFSL", "TFRE", "TFOU", "TFNV"})
      device::ClientIdentitySettings::current().initStrings[prefix] = camsim_->initString();
    // The tests compare Chinese texts, so the language is fixed here and not left to the machine's
    // locale.
    shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"zh", "Hans", "CN"});
    // Play mode and wake-up lookup are process-wide. Their values are kept and put back at the end
    // of TearDown().
    savedPlayMode_ = model::activePlayMode().value();
    savedLookup_ = model::DeviceInfo::wakeUpLookup();
    model::DeviceInfo::wakeUpLookup() = nullptr;
    // The factory makes the device list create model::DeviceInfo objects, which the cast in
    // listed() relies on.
    devices().setEntryFactory(model::makeDeviceInfo);
    // The services are registered before the logic is made, so they are there whenever it looks
    // them up.
    locator_->put<widgets::TopBarLogic>(manage_, widgets::AppDeviceManageState::kTypeName);
    locator_->put<model::IDeviceSettingProvider>(settings_);
    locator_->put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
    logic_ = std::make_shared<AppDeviceTfVideoLogic>();
    window_.resize(400, 300);
    window_.show();
    logic_->setView(&window_);
  }
  // Goes from the inside out: the logic stops its work and is released first, then the selection
  // and the device list are emptied, and only then is the connection world taken down. Clearing
  // the devices first would pull them away from a logic still using them.
  void TearDown() override {
    core::Snack::hide();
    if (logic_) logic_->onClose();
    logic_.reset();
    manage_->state.deviceModel.set(nullptr);
    devices().clear();
    devices().setEntryFactory(nullptr);
    shell::AppTranslationService::setCurrentLocale(std::nullopt);
    ConnectFixture::TearDown();
    // Restored last, after the base class has finished with the sessions.
    model::DeviceInfo::wakeUpLookup() = savedLookup_;
    model::activePlayMode().set(savedPlayMode_);
  }

  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

  // A device added to the list (its session made, not yet connected).
  std::shared_ptr<model::DeviceInfo> listed(const std::string& id, const char* type, const char* modelCode) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = "pw";
    entry.name = id;
    entry.type = type;
    entry.model = modelCode;
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // Null if the device was refused or if the entry factory is not the one set in SetUp();
    // callers get the null back and have to check it.
    auto info = std::dynamic_pointer_cast<model::DeviceInfo>(devices().addDevice(entry));
    EXPECT_TRUE(info) << id;
    if (info) sessions_.push_back(info->device());
    return info;
  }
  // Selects a listed camera with a connected session.
  model::ModelPtr select(const std::string& id) {
    auto info = listed(id, "IPC", "C1");
    if (!info) return nullptr;
    EXPECT_EQ(connect(*info->device()), CameraConnectState::connected) << id;
    auto model = std::make_shared<model::DeviceModel>(id, info);
    // The state is set by hand, because this model is made after the session connected.
    model->connectState.set(model::DeviceConnectState::connected);
    // Publishing the device is the last step, so whatever watches the selection sees a camera that
    // is already connected.
    manage_->state.deviceModel.set(std::make_shared<model::DeviceDesktop>(model));
    return model;
  }
  // A listed NVR with a connected session and channel `channel` selected in the window.
  std::shared_ptr<model::DeviceDesktop> selectNvr(const std::string& id, int64_t channel) {
    auto info = listed(id, "NVR", "NVR8");
    if (!info) return nullptr;
    // A connection attempt that times out has no value and is turned into "none", which fails the
    // comparison.
    EXPECT_EQ(await(info->device()->connectNVRDevice()).value_or(CameraConnectState::none),
              CameraConnectState::connected);
    auto host = std::make_shared<model::DeviceModel>(id, info);
    host->connectState.set(model::DeviceConnectState::connected);
    auto desktop = std::make_shared<model::DeviceDesktop>(host);
    desktop->isNvr = true;
    std::vector<std::shared_ptr<model::DeviceModel>> channels;
    // Three channel models, to match the channel_count of 3 that camsim is given; they share the
    // recorder's DeviceInfo and are named by its id with _0 to _2.
    for (int n = 0; n < 3; ++n) {
      auto channelModel = std::make_shared<model::DeviceModel>(id + "_" + std::to_string(n), info);
      channelModel->nvrId = id + "_" + std::to_string(n);
      channels.push_back(channelModel);
    }
    desktop->nvrList = channels;
    model::activePlayMode().set(model::DesktopPlayMode::deviceSetsMode);
    // The channel is chosen before the recorder is published, so a load started by the new
    // selection already has its channel.
    desktop->deviceManageSelectedNvrChannel.set(channel);
    manage_->state.deviceModel.set(desktop);
    return desktop;
  }
  // The recording-settings commands camsim received from this recorder, oldest first, so back() is
  // the latest write.
  std::vector<std::string> nvrSets(const std::string& id) {
    std::vector<std::string> sent;
    for (const auto& entry : commandsWith(id, "ipc_setrecconf")) sent.push_back(entry.value("command", ""));
    return sent;
  }

  // Selects a camera and waits for the tab's load of it.
  model::ModelPtr selectLoaded(const std::string& id) {
    auto device = select(id);
    // A null device ends the expression early, so a failed connection does not start a load.
    EXPECT_TRUE(device && await(logic_->getTFstatus())) << id;
    return device;
  }

  // What camsim keeps in one plan family's 21 slots and its switch.
  std::vector<std::string> kept(const std::string& id, const std::string& type, const std::string& key,
                                const std::string& enableKey) {
    // Marking the log first makes readLog() return only what follows, which keeps answers to
    // earlier requests out.
    camsim_->markLog();
    EXPECT_TRUE(camsim_->control({{"cmd", "family_values"}, {"device", id}}));
    std::vector<std::string> words;
    for (const auto& entry : camsim_->readLog())
      if (entry.value("event", "") == "family_values" && entry.value("device", "") == id) {
        // Starting over for each matching entry lets the last report win. With no report the
        // result is empty and cannot equal an expected list of 22 texts.
        words.clear();
        const auto& values = entry.at("values");
        // A slot camsim has no value for reads as "-1", the same text as an emptied slot.
        for (int n = 1; n <= 21; ++n) words.push_back(values.value("plan/212/" + type + "/" + key + std::to_string(n), "-1"));
        // The switch is the 22nd text. "?" stands for a switch camsim has no value for, which
        // matches neither "0" nor "1".
        words.push_back(values.value("plan/212/" + type + "/" + enableKey, "?"));
      }
    return words;
  }

  // Kept under its own type, although it is registered as the provider interface, so that tests
  // can reach its two gates.
  std::shared_ptr<GatedSettings> settings_ = std::make_shared<GatedSettings>();
  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<ManageStateHolder> manage_ = std::make_shared<ManageStateHolder>();
  std::shared_ptr<AppDeviceTfVideoLogic> logic_;
  model::DeviceInfo::WakeUpLookup savedLookup_;
  model::DesktopPlayMode savedPlayMode_{};
  QWidget window_;
};

TEST_F(TfVideoCamsimTest, LoadReadsStatusAndBothPlansThenTheAovPlan) {
  auto device = select("TFLOD");
  ASSERT_TRUE(device);
  // Set between selection and load: the support flag is what brings the fourth read into the
  // sequence.
  device->supportAovRecord.set(1);
  ASSERT_TRUE(await(logic_->getTFstatus()));
  const auto all = camsim_->commands("TFLOD");
  std::vector<std::string> order;
  for (const auto& entry : all) {
    const std::string text = entry.value("command", "");
    if (text.find("get_record.cgi") != std::string::npos) order.push_back("status");
    else if (text.find("mark=212") != std::string::npos && text.find("type=3") != std::string::npos) order.push_back("timed");
    else if (text.find("mark=212") != std::string::npos && text.find("type=1&") != std::string::npos) order.push_back("motion");
    else if (text.find("mark=212") != std::string::npos && text.find("type=25") != std::string::npos) order.push_back("aov");
  }
  // Requests that match none of the patterns are left out, so this checks the relative order of
  // the four reads and that none of them is repeated.
  EXPECT_EQ(order, (std::vector<std::string>{"status", "timed", "motion", "aov"}));
  EXPECT_EQ(device->actionCardRecordPlans.size(), 3U);
  EXPECT_EQ(device->tfCardStatus.value(), std::optional<std::string>("1"));
  // camsim's card records all day unless told otherwise.
  EXPECT_EQ(logic_->state().recordType.value(), RecordType::RecordDay);
}

TEST_F(TfVideoCamsimTest, AllDayRecordingWritesEveryPartAndCamsimKeepsIt) {
  auto device = select("TFDAY");
  ASSERT_TRUE(device);
  // With both features supported, the change also has to write the AOV plan and the smart mode.
  device->supportAovRecord.set(1);
  device->isSupportSmartVideoRecordingMode.set(true);
  ASSERT_TRUE(await(logic_->getTFstatus()));
  // Moves the tab to plan recording locally, without a write, so that choosing all day is a
  // change.
  logic_->state().recordType.set(RecordType::RecordPlan);
  // A timeout gives no value and counts as a failure here. Where a test expects a refusal it uses
  // value_or(true) for the same reason.
  ASSERT_TRUE(await(logic_->recordCell().applyRecordType(RecordType::RecordDay)).value_or(false));
  EXPECT_EQ(logic_->state().recordType.value(), RecordType::RecordDay);
  const auto schedule = commandsWith("TFDAY", "set_recordsch.cgi?record_cover=1");
  ASSERT_EQ(schedule.size(), 1U);
  EXPECT_NE(schedule[0].value("command", "").find("time_schedule_enable=1"), std::string::npos);
  EXPECT_NE(schedule[0].value("command", "").find("schedule_sat_2=-1"), std::string::npos);
  EXPECT_EQ(commandsWith("TFDAY", "record_smart_mode=0").size(), 1U);
  // Expected form of a plan family: the words, filled up to 21 slots with "-1", then the switch.
  // All-day recording turns the switch off but leaves the three words in place.
  std::vector<std::string> timed{"36504032", "34168952", "35741760"};
  timed.resize(21, "-1");
  timed.push_back("0");
  EXPECT_EQ(kept("TFDAY", "3", "record_plan", "record_plan_enable"), timed);
  std::vector<std::string> motion{"36504032"};
  motion.resize(21, "-1");
  motion.push_back("0");
  EXPECT_EQ(kept("TFDAY", "1", "motion_record_plan", "motion_record_plan_enable"), motion);
  // This family had no plans to begin with, so its slots are empty and only the switch carries
  // information.
  std::vector<std::string> aov(21, "-1");
  aov.push_back("0");
  EXPECT_EQ(kept("TFDAY", "25", "time_lapse_record_plan", "time_lapse_record_plan_enable"), aov);
  // The camera reports what it was sent.
  ASSERT_TRUE(await(settings_->tfStatus(device)).value_or(false));
  EXPECT_EQ(device->recordTimeEnable.value(), 1);
  EXPECT_EQ(device->smartVideoRecordingMode.value(), 0);
}

TEST_F(TfVideoCamsimTest, APlanReadThatFailedSendsNoPlanWords) {
  // Set before the selection, because the load must already meet the failing read.
  settings_->failPlans = "TFNOP";
  auto device = selectLoaded("TFNOP");
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->actionCardRecordPlans.empty());
  // Without a read the app does not know the camera's plans, and a write fills the whole family.
  // Sending now would replace the three stored plans with empty slots, so the choice has to be
  // refused before any command.
  EXPECT_FALSE(await(logic_->recordCell().applyRecordType(RecordType::RecordPlan)).value_or(true));
  // This pattern also matches the motion family's key, so it rules out both kinds of plan write.
  EXPECT_TRUE(commandsWith("TFNOP", "record_plan1=").empty());
  EXPECT_TRUE(commandsWith("TFNOP", "set_recordsch.cgi").empty());
  EXPECT_TRUE(commandsWith("TFNOP", "motion_record_plan1=").empty());
  EXPECT_EQ(snackText(), "设置失败");
  std::vector<std::string> timed{"36504032", "34168952", "35741760"};
  timed.resize(21, "-1");
  timed.push_back("1");
  // The switch is still on and the words are unchanged, as camsim was seeded.
  EXPECT_EQ(kept("TFNOP", "3", "record_plan", "record_plan_enable"), timed);
  // Once the read succeeds, the choice goes out with the camera's own words.
  settings_->failPlans.clear();
  // The same call now succeeds without a new selection or load, so it has to fetch the missing
  // plans itself before it writes.
  EXPECT_TRUE(await(logic_->recordCell().applyRecordType(RecordType::RecordPlan)).value_or(false));
  EXPECT_EQ(kept("TFNOP", "3", "record_plan", "record_plan_enable"), timed);
  EXPECT_EQ(logic_->state().recordType.value(), RecordType::RecordPlan);
}

// A main window as the root navigator holding the record-plan dialog's route, unset when
// it goes.
class PlanDialogRoot {
 public:
  // The navigator is made the root before the first page is pushed, so the dialog opened later
  // from the tab finds it. The window is large enough to hold the whole dialog.
  PlanDialogRoot() : root_({{"/home", [] { return static_cast<QWidget*>(new QLabel("home")); }}, AppActionPlanConfig::getPage()}) {
    core::Navigator::setRoot(&root_);
    root_.resize(1200, 1100);
    root_.pushNamed("/home");
    root_.show();
  }
  ~PlanDialogRoot() {
    // A test that stopped at a failed assertion can leave the dialog open, so it is closed here,
    // and its navigator must be gone before the root is unset and destroyed.
    if (core::Navigator::byId(widgets::kRecordPlanNavigatorId)) widgets::dialogPageBack();
    EXPECT_TRUE(QTest::qWaitFor([] { return core::Navigator::byId(widgets::kRecordPlanNavigatorId) == nullptr; }, 3000))
        << "the record-plan dialog did not close";
    core::Navigator::setRoot(nullptr);
  }
  // The record-plan dialog's navigator once it opened.
  static core::Navigator* dialog() {
    core::Navigator* inner = nullptr;
    // Polls while events run, because the dialog opens asynchronously after the click. Null is
    // returned after 5 s, which callers turn into a failure.
    const bool opened = QTest::qWaitFor(
        [&] { return (inner = core::Navigator::byId(widgets::kRecordPlanNavigatorId)) != nullptr; }, 5000);
    return opened ? inner : nullptr;
  }
  static bool closed() {
    // Allows longer than the opening does, since the dialog closes only after the camera has
    // answered the write.
    return QTest::qWaitFor([] { return core::Navigator::byId(widgets::kRecordPlanNavigatorId) == nullptr; }, 8000);
  }

 private:
  core::Navigator root_;
};

// The tab's timed-plan rows open the record-plan dialog: a plan added there and one
// deleted there reach camsim, the camera reports the list back that way, and the rows
// follow.
TEST_F(TfVideoCamsimTest, PlansAddedAndDeletedFromTheTabReachTheCameraAndTheRows) {
  // Declared first and so destroyed last: the page goes before the root navigator its dialogs live
  // on.
  PlanDialogRoot root;
  // The page looks its logic up, so it has to be the fixture's instance for both to share one
  // state.
  locator_->put<AppDeviceTfVideoLogic>(logic_);
  auto device = select("TFPLN");
  ASSERT_TRUE(device);
  logic_->onInit();
  auto page = std::make_unique<AppDeviceTfVideoPage>();
  page->resize(720, 1000);
  page->build();
  page->show();
  // onInit() starts the load by itself, and a recording type being present shows that the load got
  // through.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic_->state().recordType.value().has_value(); }, 10000));
  // The seeded camera records all day; the timed rows are wanted here, so plan recording is chosen
  // first.
  ASSERT_TRUE(await(logic_->recordCell().applyRecordType(RecordType::RecordPlan)).value_or(false));
  // Reads the rows by their numbered names until one is missing, so a gap in the numbering would
  // end the list early. Pending events are handled first, which lets a due rebuild happen before
  // the rows are read.
  const auto rows = [&] {
    QCoreApplication::processEvents();
    std::vector<QString> times;
    if (auto* list = page->findChild<QWidget*>("tfTimedPlans"))
      for (int i = 0; auto* row = list->findChild<QWidget*>(QStringLiteral("tfPlanRow%1").arg(i)); ++i)
        times.push_back(row->findChild<QLabel*>("rowTitle")->text());
    return times;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() == 3; }, 5000));
  // The packed words of the plans in the device model, in list order; a plan without one counts as
  // 0.
  const auto sums = [&] {
    std::vector<int64_t> words;
    for (const auto& plan : device->actionCardRecordPlans.value()) words.push_back(plan->sum.value_or(0));
    return words;
  };
  const std::vector<int64_t> seeded{36504032, 34168952, 35741760};
  ASSERT_EQ(sums(), seeded);

  // Add: Monday and Friday, 08:00 to 09:30.
  page->findChild<QPushButton*>("tfAddTimedPlan")->click();
  core::Navigator* inner = PlanDialogRoot::dialog();
  ASSERT_NE(inner, nullptr);
  // A new plan has nothing to delete, so the button is absent here and present when an existing
  // row is opened.
  EXPECT_EQ(inner->findChild<QPushButton*>("actionPlanDelete"), nullptr);
  for (auto* chip : inner->findChildren<QPushButton*>("actionPlanChip"))
    if (chip->text() == "周一" || chip->text() == "周五") chip->click();
  // The start minute is left alone and expected to be 0, which the packed start of 480 confirms.
  inner->findChild<widgets::FixedExtentPicker*>("startHourWheel")->jumpToItem(8);
  inner->findChild<widgets::FixedExtentPicker*>("endHourWheel")->jumpToItem(9);
  inner->findChild<widgets::FixedExtentPicker*>("endMinuteWheel")->jumpToItem(30);
  inner->findChild<QPushButton*>("actionPlanSave")->click();
  ASSERT_TRUE(PlanDialogRoot::closed()) << "the dialog closes after the save";
  // The packed form of the plan: the start minute in the low bits, 8 * 60 = 480, the end minute
  // from bit 12, 9 * 60 + 30 = 570, and one bit per weekday, 25 for Monday and 29 for Friday. The
  // 64-bit operands keep the shifts in the width of the result.
  const int64_t added = 480 | (int64_t{570} << 12) | (int64_t{1} << 25) | (int64_t{1} << 29);
  // Turns plan words into the form kept() returns: texts filled up to 21 slots with "-1", followed
  // by the switch.
  const auto slotTexts = [](std::vector<int64_t> words, const char* enable) {
    std::vector<std::string> texts;
    for (int64_t word : words) texts.push_back(std::to_string(word));
    texts.resize(21, "-1");
    texts.emplace_back(enable);
    return texts;
  };
  EXPECT_EQ(kept("TFPLN", "3", "record_plan", "record_plan_enable"), slotTexts({36504032, 34168952, 35741760, added}, "1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() == 4; }, 5000));
  EXPECT_EQ(rows().back(), "08:00-09:30");
  // Reading the plans again replaces the app's list with the camera's, so the next check does not
  // merely see what the dialog put there.
  ASSERT_TRUE(await(settings_->getReocrdPlan(device)).value_or(false));
  EXPECT_EQ(sums(), (std::vector<int64_t>{36504032, 34168952, 35741760, added})) << "the camera reports the new plan";
  EXPECT_EQ(device->actionCardRecordPlans.value().back()->weekData, "1,5");

  // Delete the second: its slot goes to -1 in place, the others keep theirs.
  page->findChild<QWidget*>("tfTimedPlans")->findChild<QPushButton*>("tfPlanRow1")->click();
  inner = PlanDialogRoot::dialog();
  ASSERT_NE(inner, nullptr);
  auto* remove = inner->findChild<QPushButton*>("actionPlanDelete");
  ASSERT_NE(remove, nullptr);
  remove->click();
  ASSERT_TRUE(PlanDialogRoot::closed()) << "the dialog closes after the deletion";
  const std::vector<std::string> afterDelete = slotTexts({36504032, -1, 35741760, added}, "1");
  EXPECT_EQ(kept("TFPLN", "3", "record_plan", "record_plan_enable"), afterDelete);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() == 3; }, 5000));
  // The app's list closes the gap although the camera's slots do not, so a row number and a slot
  // number can differ after a deletion.
  EXPECT_EQ(sums(), (std::vector<int64_t>{36504032, 35741760, added}));
  ASSERT_TRUE(await(settings_->getReocrdPlan(device)).value_or(false));
  EXPECT_EQ(sums(), (std::vector<int64_t>{36504032, 35741760, added})) << "the camera reports the two left and the new one";
  EXPECT_EQ(rows().size(), 3U);
}

// Two loads overlap: the first camera's answers come after the second camera's load
// ended, and change nothing the tab shows.
TEST_F(TfVideoCamsimTest, ALateAnswerOfAnEarlierLoadDoesNotLand) {
  auto first = select("TFOLA");
  ASSERT_TRUE(first);
  // The gate is closed before the load starts, so the first load stops at its status read.
  settings_->holdStatus = "TFOLA";
  // The task runs up to its first wait as soon as it is called; keeping it lets the test finish it
  // later.
  auto firstLoad = logic_->getTFstatus();
  // Selecting the second camera replaces the first as the tab's device while the first load still
  // waits.
  auto second = select("TFOLB");
  ASSERT_TRUE(second);
  ASSERT_TRUE(await(logic_->getTFstatus()));
  EXPECT_EQ(logic_->state().recordType.value(), RecordType::RecordDay);
  settings_->holdStatus.clear();
  ASSERT_TRUE(await(std::move(firstLoad)));
  // The late load still fills in its own camera's model. Only the tab's state has to be left
  // alone, and TFOLA records by plan, so a wrongly landed answer would change the type from all
  // day.
  EXPECT_EQ(first->recordPlanEnable.value(), 1) << "the first camera's answers came";
  EXPECT_EQ(first->recordTimeEnable.value(), 0);
  EXPECT_EQ(logic_->state().recordType.value(), RecordType::RecordDay) << "the tab shows the second camera's type";
  EXPECT_FALSE(logic_->tfFormat().pollRunning());
}

// The camera refuses the first of the recording-type writes: nothing further goes out,
// "设置失败" shows, and the tab reads the camera again, which still records by plan.
TEST_F(TfVideoCamsimTest, ARefusedRecordingTypeWriteStopsTheRestAndKeepsTheType) {
  auto device = selectLoaded("TFREJ");
  ASSERT_TRUE(device);
  // The device is seeded with all-day recording off and its timed plans on, which the load turns
  // into plan recording.
  ASSERT_EQ(logic_->state().recordType.value(), RecordType::RecordPlan);
  // With smart recording supported there is one more write that must not follow the refused one.
  device->isSupportSmartVideoRecordingMode.set(true);
  // The fault covers the timed family, mark 212 type 3, which is the first to be written.
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "TFREJ"}, {"text", "212/3"}, {"state", "refuse"}}));
  // The load has read the status already, so the later check compares with this count and not with
  // zero.
  const size_t statusReads = commandsWith("TFREJ", "get_record.cgi").size();
  EXPECT_FALSE(await(logic_->recordCell().applyRecordType(RecordType::RecordDay)).value_or(true));
  EXPECT_EQ(snackText(), "设置失败");
  // The leading ampersand keeps motion_record_plan1= from matching, since that key contains the
  // same text after an underscore.
  EXPECT_EQ(commandsWith("TFREJ", "&record_plan1=").size(), 1U) << "the refused write only";
  EXPECT_TRUE(commandsWith("TFREJ", "motion_record_plan1=").empty());
  EXPECT_TRUE(commandsWith("TFREJ", "set_recordsch.cgi").empty());
  EXPECT_TRUE(commandsWith("TFREJ", "record_smart_mode=").empty());
  EXPECT_GT(commandsWith("TFREJ", "get_record.cgi").size(), statusReads) << "the camera is read again";
  EXPECT_EQ(logic_->state().recordType.value(), RecordType::RecordPlan);
  std::vector<std::string> timed{"36504032", "34168952", "35741760"};
  timed.resize(21, "-1");
  timed.push_back("1");
  EXPECT_EQ(kept("TFREJ", "3", "record_plan", "record_plan_enable"), timed);
}

// Advances the fake clock one tick at a time, letting the replies of each tick arrive.
void tick(core::FakeClock& clock, int seconds = 1) {
  for (int i = 0; i < seconds; ++i) {
    // Seconds are taken one by one with a short real wait after each, because camsim answers over
    // a real connection that the fake clock does not move. One big step would fire the ticks
    // before an answer could arrive.
    clock.advance(1s);
    QTest::qWait(20);
  }
}

// camsim's card takes 10 s: the status is asked on the 3rd, 6th and 9th tick after the
// command returned, and the tick after the answer "1" ends the format.
TEST_F(TfVideoCamsimTest, FormatClimbsAsksEveryThirdTickAndSucceedsOnAUsableCard) {
  auto device = selectLoaded("TFFMT");
  ASSERT_TRUE(device);
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  // The load has asked for the status before, so the polls are counted from here.
  const size_t before = commandsWith("TFFMT", "get_record.cgi").size();
  const auto asks = [&] { return commandsWith("TFFMT", "get_record.cgi").size() - before; };
  // Launched, so that the test can drive the clock while the format is under way.
  core::launch(logic_->tfFormat().tfFormat(), "format");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !commandsWith("TFFMT", "set_formatsd.cgi").empty(); }, 5000));
  // Two clocks are in play: the app's ticks follow the fake one, while camsim's 10 s of formatting
  // pass in real time.
  QElapsedTimer sinceCommand;
  sinceCommand.start();
  QTest::qWait(50);
  EXPECT_TRUE(logic_->state().isFormating.value());
  tick(clock, 2);
  // The progress starts at 1 and gains 1 per tick, so it is 3 after two ticks, 6 after five and 10
  // after nine.
  EXPECT_EQ(logic_->state().formatProgress.value(), 3);
  EXPECT_EQ(asks(), 0U);
  tick(clock);  // the 3rd
  ASSERT_TRUE(QTest::qWaitFor([&] { return asks() == 1; }, 3000));
  tick(clock, 2);
  EXPECT_EQ(logic_->state().formatProgress.value(), 6);
  tick(clock);  // the 6th: still formatting
  ASSERT_TRUE(QTest::qWaitFor([&] { return asks() == 2; }, 3000));
  QTest::qWait(300);
  // While the card is being formatted camsim reports "4", and the format goes on.
  EXPECT_EQ(device->tfCardStatus.value(), std::optional<std::string>("4"));
  tick(clock, 2);
  // Waits out the rest of camsim's 10 s with a margin of 300 ms; max() keeps the wait from going
  // negative when the steps above took longer.
  QTest::qWait(std::max<qint64>(0, 10300 - sinceCommand.elapsed()));  // camsim's card is done
  EXPECT_EQ(asks(), 2U);
  tick(clock);  // the 9th asks; camsim answers "1"
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->tfCardStatus.value() == std::optional<std::string>("1"); }, 3000));
  EXPECT_EQ(asks(), 3U);
  // The good answer alone does not end the format; the next tick acts on it and jumps to 100.
  EXPECT_EQ(logic_->state().formatProgress.value(), 10);
  tick(clock);
  EXPECT_EQ(logic_->state().formatProgress.value(), 100);
  EXPECT_TRUE(logic_->state().isFormating.value());
  // The finished bar stays up for half a second before the panel closes and the message appears.
  clock.advance(500ms);
  EXPECT_FALSE(logic_->state().isFormating.value());
  EXPECT_EQ(snackText(), "TF卡格式化成功");
  // The card was seeded with 100 free of 30000, so equality shows that the free space was renewed
  // after the format.
  EXPECT_EQ(device->sdfree.value(), device->sdtotal.value());
  EXPECT_FALSE(logic_->tfFormat().timerPending());
}

// The card is taken out while it formats: the status asked after the command returned
// reports "0", and the format ends as failed, short of 100 %.
TEST_F(TfVideoCamsimTest, ACardTakenOutWhileItFormatsFailsTheFormat) {
  auto device = selectLoaded("TFOUT");
  ASSERT_TRUE(device);
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  // Returns once the camera has accepted the command; the polling goes on by timer, which is why
  // the card can be taken out afterwards.
  ASSERT_TRUE(await(logic_->tfFormat().tfFormat()));
  ASSERT_TRUE(camsim_->control({{"cmd", "card_state"}, {"device", "TFOUT"}, {"state", "0"}}));
  tick(clock, 3);
  // The third tick sent the question; its answer has to be in the model before the next tick can
  // act on it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->tfCardStatus.value() == std::optional<std::string>("0"); }, 3000));
  tick(clock);
  // Four ticks from a start of 1. The failure leaves the progress where it stood instead of
  // raising it to 100.
  EXPECT_EQ(logic_->state().formatProgress.value(), 5);
  EXPECT_FALSE(logic_->tfFormat().pollRunning());
  EXPECT_TRUE(logic_->state().isFormating.value());
  // A failure also keeps the panel for half a second before it closes.
  clock.advance(500ms);
  EXPECT_FALSE(logic_->state().isFormating.value());
  EXPECT_EQ(snackText(), "TF卡格式化失败");
}

TEST_F(TfVideoCamsimTest, ARefusedFormatFailsAtOnce) {
  auto device = selectLoaded("TFREF");
  ASSERT_TRUE(device);
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  // True says only that the task ended in time, not that the format worked; the refusal shows in
  // the stopped polling and the message.
  ASSERT_TRUE(await(logic_->tfFormat().tfFormat()));
  EXPECT_FALSE(logic_->tfFormat().pollRunning());
  clock.advance(500ms);
  EXPECT_FALSE(logic_->state().isFormating.value());
  EXPECT_EQ(snackText(), "TF卡格式化失败");
  // The status is read again after the refusal, and the card is still usable.
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->tfCardStatus.value() == std::optional<std::string>("1"); }, 3000));
}

TEST_F(TfVideoCamsimTest, AFormatThatNeverEndsFailsAfter95SecondsAndClosingLeavesNoTimer) {
  auto device = selectLoaded("TFSLW");
  ASSERT_TRUE(device);
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  ASSERT_TRUE(await(logic_->tfFormat().tfFormat()));
  // The ticks follow one another without real waits, because this test depends on the count of
  // ticks alone: 1 + 94 = 95.
  for (int i = 0; i < 94; ++i) clock.advance(1s);
  EXPECT_EQ(logic_->state().formatProgress.value(), 95);
  clock.advance(1s);
  // The 95th tick reaches the limit: the progress goes to 99 and not 100, and the failure follows
  // after the usual half second.
  EXPECT_EQ(logic_->state().formatProgress.value(), 99);
  EXPECT_TRUE(logic_->state().isFormating.value());
  clock.advance(500ms);
  EXPECT_FALSE(logic_->state().isFormating.value());
  EXPECT_EQ(snackText(), "TF卡格式化失败");

  // A second format, then the tab closes: nothing is left to fire.
  core::launch(logic_->tfFormat().tfFormat(), "format");
  clock.advance(1s);
  // Makes sure that a timer is running, since otherwise the check after closing would prove
  // nothing.
  EXPECT_GT(clock.pendingTimers(), 0U);
  // TearDown() closes the logic again, so onClose() has to bear being called twice.
  logic_->onClose();
  EXPECT_FALSE(logic_->tfFormat().timerPending());
}

// An NVR channel: its settings as a fresh NVR reports them, the mode choices and the
// grid's save as sent and held, a refusal, and a reply for a channel no longer selected.
TEST_F(TfVideoCamsimTest, NvrChannelModesSoundAndGrid) {
  auto desktop = selectNvr("TFNVR01", 2);
  ASSERT_TRUE(desktop);
  AppDeviceTfVideoState& st = logic_->state();
  NvrRecordLogic& nvr = logic_->nvr();
  ASSERT_TRUE(await(nvr.getNvrRelayChnVideoSet(2)));
  // One character for each hour of the week, 7 * 24 = 168; 'f' is an hour without recording.
  const std::string none(168, 'f');
  EXPECT_EQ(st.nvrVideoConf.value().recordType, NvrReLayRecordType::noRecord);
  EXPECT_EQ(st.nvrVideoConf.value().audioEnable, 1);

  // The arguments are mode, grid and sound. One that is left out is filled from the settings last
  // read, because the command carries the whole set.
  ASSERT_TRUE(await(nvr.nvrRelayChnVideoPlanSet(nvr_record::kNoRecordMode, std::nullopt, std::nullopt)).value_or(false));
  EXPECT_EQ(nvrSets("TFNVR01").back(),
            R"({"ipc_setrecconf":{"chn":2,"rec_mode":2,"rec_cus":")" + none + R"(","audio_enable":1}})");
  EXPECT_EQ(commandsWith("TFNVR01", "ipc_getrecconf").size(), 2U) << "read again after the write";
  EXPECT_EQ(snackText(), "设置成功");

  // The grid: Monday 00 and Saturday 23 continuous, Sunday 05 event, as the dialog holds it.
  ASSERT_TRUE(nvr.openGrid());
  std::string grid = st.recCus.value();
  ASSERT_EQ(grid, none);
  // The tapped cells take the kind chosen here: '0' for continuous while this is set, '1' for
  // event otherwise.
  st.isAnyTime.set(true);
  // The dialog counts cells hour by hour, hour * 7 + day with Sunday as 0: cell 1 is Monday 00,
  // cell 167 is 23 * 7 + 6, Saturday 23, and cell 35 is 5 * 7 + 0, Sunday 05.
  ASSERT_TRUE(await(nvr.tapCell(&window_, 1)));
  ASSERT_TRUE(await(nvr.tapCell(&window_, 167)));
  st.isAnyTime.set(false);
  ASSERT_TRUE(await(nvr.tapCell(&window_, 35)));
  ASSERT_TRUE(await(nvr.tapCell(&window_, 35)));
  ASSERT_TRUE(await(nvr.tapCell(&window_, 35)));
  // The recorder counts day by day, day * 24 + hour, so the same three cells are 1 * 24 + 0 = 24,
  // 6 * 24 + 23 = 167 and 0 * 24 + 5 = 5. The save has to convert between the two orders.
  std::string dayMajor = none;
  dayMajor[24] = '0';
  dayMajor[167] = '0';
  dayMajor[5] = '1';
  // Starts the write and returns nothing to wait for, so the test waits until the settings read
  // back hold the new grid.
  nvr.saveRecCus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return st.nvrVideoConf.value().recCus == dayMajor; }, 5000));
  EXPECT_EQ(nvrSets("TFNVR01").back(),
            R"({"ipc_setrecconf":{"chn":2,"rec_mode":2,"rec_cus":")" + dayMajor + R"(","audio_enable":1}})");
  // The mode number sent is 2, as for no recording above, yet the type now reads plan: the grid is
  // no longer all 'f'.
  EXPECT_EQ(st.nvrVideoConf.value().recordType, NvrReLayRecordType::plan);
  ASSERT_TRUE(nvr.openGrid());
  // Reopening converts the stored grid back to the dialog's order, where Monday 00 is cell 1
  // again.
  EXPECT_EQ(st.recCus.value()[1], '0');
  EXPECT_EQ(st.recCus.value()[35], '1');

  // Event recording keeps the grid and sound last read; sound off keeps mode and grid.
  ASSERT_TRUE(await(nvr.nvrRelayChnVideoPlanSet(1, std::nullopt, std::nullopt)).value_or(false));
  EXPECT_EQ(nvrSets("TFNVR01").back(),
            R"({"ipc_setrecconf":{"chn":2,"rec_mode":1,"rec_cus":")" + dayMajor + R"(","audio_enable":1}})");
  ASSERT_TRUE(await(nvr.nvrRelayChnVideoPlanSet(std::nullopt, std::nullopt, 0)).value_or(false));
  EXPECT_EQ(nvrSets("TFNVR01").back(),
            R"({"ipc_setrecconf":{"chn":2,"rec_mode":1,"rec_cus":")" + dayMajor + R"(","audio_enable":0}})");
  EXPECT_EQ(st.nvrVideoConf.value().audioEnable, 0);

  // A reply for channel 2 that arrives once channel 1 is selected is dropped.
  const NvrVideoConfModel shown = st.nvrVideoConf.value();
  // The request goes out for channel 2, and the selection changes before its reply is handled; the
  // reply must not be shown as channel 1's settings.
  auto reading = nvr.getNvrRelayChnVideoSet(2);
  desktop->deviceManageSelectedNvrChannel.set(1);
  ASSERT_TRUE(await(std::move(reading)));
  EXPECT_EQ(st.nvrVideoConf.value(), shown);
}

TEST_F(TfVideoCamsimTest, ARefusedNvrWriteChangesNothingShown) {
  auto desktop = selectNvr("TFNVS01", 1);
  ASSERT_TRUE(desktop);
  ASSERT_TRUE(await(logic_->nvr().getNvrRelayChnVideoSet(1)));
  const NvrVideoConfModel shown = logic_->state().nvrVideoConf.value();
  EXPECT_FALSE(await(logic_->nvr().nvrRelayChnVideoPlanSet(0, std::nullopt, std::nullopt)).value_or(true));
  EXPECT_EQ(snackText(), "设置失败");
  EXPECT_EQ(logic_->state().nvrVideoConf.value(), shown);
  // The one read is the load's. After a refusal the settings are not read again, unlike after a
  // successful write.
  EXPECT_EQ(commandsWith("TFNVS01", "ipc_getrecconf").size(), 1U);
}

// The rows of the page for a camera with a usable card and timed plans, while a format
// runs, without a card, and for an NVR channel with its grid dialog.
TEST_F(TfVideoCamsimTest, PageRowsForEachCardAndTheNvrChannel) {
  // Lists the names of the body's direct child widgets that are not hidden, in child order, so the
  // comparisons check both which rows show and their sequence.
  const auto rowsShown = [](QWidget* page) {
    QCoreApplication::processEvents();
    std::vector<std::string> names;
    auto* body = page->findChild<QWidget*>("deviceTfVideoBody");
    for (QObject* child : body->children())
      if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isHidden())
        names.push_back(widget->objectName().toStdString());
    return names;
  };
  locator_->put<AppDeviceTfVideoLogic>(logic_);
  auto device = select("TFPAG");
  ASSERT_TRUE(device);
  logic_->onInit();
  auto page = std::make_unique<AppDeviceTfVideoPage>();
  page->resize(720, 1000);
  page->build();
  page->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic_->state().recordType.value().has_value(); }, 10000));
  // The rows follow the load on their own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>("tfRecordCell") != nullptr; }, 5000));
  ASSERT_TRUE(await(logic_->recordCell().applyRecordType(RecordType::RecordPlan)).value_or(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>("tfTimedPlans") != nullptr; }, 5000));
  EXPECT_EQ(rowsShown(page.get()), (std::vector<std::string>{"tfVideoHeader", "tfStatus", "tfRecordCell", "tfTimedPlans",
                                                             "tfRecordSound", "tfFormat", "tfCardTips"}));
  auto* line = page->findChild<QLabel*>("tfStatusLine");
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->text().startsWith("存储状态: 剩余 "));
  // Three plan rows and the button that adds one.
  EXPECT_EQ(page->findChild<QWidget*>("tfTimedPlans")->findChildren<QPushButton*>().size(), 4);
  (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("tf-video-timed-plans"));

  // A format at work: the panel shows, the button gives way to a busy mark.
  core::FakeClock clock;
  {
    core::ScopedClock scoped(clock);
    // The format needs a usable card, so the status is set by hand here.
    device->tfCardStatus.set(std::string("1"));
    core::launch(logic_->tfFormat().tfFormat(), "format");
    for (int i = 0; i < 2; ++i) clock.advance(1s);
    // Rebuilds at once instead of waiting for the page to do so, as real time is not being waited
    // for in this block.
    page->rebuildNow();
    QCoreApplication::processEvents();
    auto* panel = page->findChild<QWidget*>("tfFormatAnimation");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    auto* scroll = page->findChild<QWidget*>("deviceTfVideoScroll");
    EXPECT_EQ(panel->geometry().bottom(), scroll->geometry().bottom()) << "over the column's lower edge";
    EXPECT_EQ(panel->width(), scroll->width());
    EXPECT_EQ(page->findChild<QProgressBar*>("tfFormatProgress")->value(), logic_->state().formatProgress.value());
    EXPECT_EQ(logic_->state().formatProgress.value(), 3);
    EXPECT_TRUE(page->findChild<QWidget*>("tfFormatBusy"));
    (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("tf-video-formatting"));
    // The format is broken off while the fake clock is still in place, so no timer of it is left
    // when the real clock returns.
    logic_->tfFormat().onClose();
    // Closing skips the half-second timer that would lower this flag, so it is reset by hand;
    // otherwise the page would still show a format at work below.
    logic_->state().isFormating.set(false);
  }

  // No card: the status line says so; only sound, format (dimmed) and the tips remain.
  device->tfCardStatus.set(std::string("0"));
  page->rebuildNow();
  EXPECT_EQ(rowsShown(page.get()), (std::vector<std::string>{"tfVideoHeader", "tfStatus", "tfRecordSound", "tfFormat",
                                                             "tfCardTips"}));
  EXPECT_EQ(page->findChild<QLabel*>("tfStatusLine")->text(), "未检测到TF卡");
  EXPECT_FALSE(page->findChild<QPushButton*>("tfFormatButton")->isEnabled());
  (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("tf-video-no-card"));

  // The NVR channel: its two cards, and the grid dialog.
  auto desktop = selectNvr("TFNVP01", 2);
  ASSERT_TRUE(desktop);
  // Selecting the recorder starts its own load, and a recording mode being present shows that the
  // answer has arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic_->state().nvrVideoConf.value().recMode.has_value(); }, 10000));
  page->rebuildNow();
  EXPECT_EQ(rowsShown(page.get()), (std::vector<std::string>{"tfVideoHeader", "nvrRecordMode", "nvrRecordSound"}));
  EXPECT_EQ(page->findChild<QWidget*>("nvrRecordMode")->findChild<QLabel*>("rowValue")->text(), "不录像");
  (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("tf-video-nvr-channel"));
  // The task lasts as long as the dialog is open, so it is launched and the dialog searched for
  // afterwards.
  core::launch(logic_->nvr().showEditNvrRecordPlanDialog(page.get()), "grid dialog");
  QDialog* dialog = nullptr;
  // The dialog may be a window of its own or a child of the page's window, so both places are
  // searched.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == "nvrPlanDialog" && top->isVisible()) dialog = qobject_cast<QDialog*>(top);
    if (!dialog && page->window())
      dialog = page->window()->findChild<QDialog*>("nvrPlanDialog");
    return dialog != nullptr;
  }, 5000));
  auto* cell = dialog->findChild<QPushButton*>("nvrPlanCell1");
  ASSERT_TRUE(cell);
  cell->click();
  QCoreApplication::processEvents();
  // The working grid is in the dialog's hour-by-hour order, so the tapped cell 1 is character 1.
  EXPECT_EQ(logic_->state().recCus.value()[1], '0');
  (void)testsupport::grabWidgetPng(dialog, QStringLiteral("tf-video-nvr-grid"));
  dialog->reject();
  // Gives the launched task time to end after the rejection, before the page it was handed is
  // destroyed.
  QTest::qWait(50);
}

}  // namespace
}  // namespace pages::tf_video_camsim_test
