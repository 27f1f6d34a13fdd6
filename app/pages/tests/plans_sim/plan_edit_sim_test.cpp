// The plan pages against camsim through the real settings provider: the plan list and
// editor (with the working-mode rows), the deletion question, the record-plan dialog
// and the AOV interval page; the 21 slots the device gets, what it then keeps,
// refusals, and a list read again while a page was open.
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QCoroTimer>
#include <QThread>
#include <fstream>
#include <iterator>
#include <QDateTime>

#include "connect_fixture.h"
#include "core/coro.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "device/commands/detect/ai_command.h"
#include "shell/brand/app_theme_controller.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_action_plan/app_action_plan_config.h"
#include "pages/app_action_plan/app_action_plan_logic.h"
#include "pages/app_device_plan_common/plan_form.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_config.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_logic.h"
#include "pages/app_device_plan_edit/delete_confirm_dialog.h"
#include "pages/app_device_plan_edit/work_mode_options_dialog.h"
#include "pages/app_device_plan_list/app_device_plan_list_args.h"
#include "pages/app_device_plan_list/app_device_plan_list_config.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_config.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_logic.h"
#include "widget_grab.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {
namespace plan_edit_sim {

using namespace std::chrono_literals;
using device::CameraConnectState;
using plans::PlanType;

// Five Monday plans, 01:00-01:30 ... 05:00-05:30; one every-day privacy plan; two
// work-mode plans (power saving Monday 08:00-12:00, AOV Tuesday 12:00-13:00 every 10 s).
const std::vector<int64_t> kMotionWords{33923132, 34168952, 34414772, 34660592, 34906412};
// A plan word holds the start minute in its low 12 bits, the end minute from bit 12, and the
// weekday bits above them: Sunday at 24, Monday at 25, up to Saturday at 30. The first motion word
// is 60 + 90 * 4096 + 2^25 = 33923132. This one has the seven day bits set over 00:00 to 23:59,
// with 1439 * 4096 as its time part.
constexpr int64_t kPrivacyWord = 2136600576;

// The record-plan dialog's camera: five card-recording plans (the third on Monday,
// Wednesday and Sunday), three motion plans and two privacy plans.
int64_t wordOf(int64_t start, int64_t end, std::vector<int64_t> days) {
  // Days count from 1 for Monday to 7 for Sunday. Both the result's value and its sum are
  // dereferenced, so the arguments have to form a valid plan.
  return *model::PlanModel::fromPlans(start, end, days, "PLAN6").value->sum;
}
// Called once for the fixture and again for the expected list of the dialog test, so the two
// cannot drift apart.
std::vector<int64_t> recordWords() {
  return {wordOf(60, 90, {1}), wordOf(120, 150, {2}), wordOf(180, 210, {1, 3, 7}), wordOf(240, 270, {4}),
          wordOf(300, 330, {5})};
}

// Each entry is one camera with the plan families it starts with. Under mark 212 the tests use
// type 2 for motion, 3 for card recording, 6 for privacy and 14 for work-mode plans. The work-mode
// family keeps three parallel lists, so the word, mode and interval at one position belong to the
// same plan.
nlohmann::json fixture() {
  auto devices = nlohmann::json::parse(R"({"devices": [
    {"id": "PLAN1", "password": "pw", "status": {"support_privacy_pos": "1"},
     "families": {"trans_cmd_string.cgi": {"plans": [
       {"mark": "212", "type": 2, "values": {"motion_push_plan": [33923132, 34168952, 34414772, 34660592, 34906412],
                                             "motion_push_plan_enable": 1}},
       {"mark": "212", "type": 6, "values": {"privacy_plan": [2136600576], "privacy_plan_enable": 1}}]}}},
    {"id": "PLAN2", "password": "pw", "status": {"support_low_power": "1"},
     "families": {"trans_cmd_string.cgi": {"plans": [
       {"mark": "212", "type": 14, "values": {"mode_plan": [36504032, 70304464], "mode_type": [1, 2],
                                              "wake_interval": [0, 10], "mode_switch_plan_enable": 1}}]}}},
    {"id": "PLAN3", "password": "pw", "status": {"support_privacy_pos": "1"},
     "families": {"trans_cmd_string.cgi": {"plans": [
       {"mark": "212", "type": 2, "values": {"motion_push_plan": [33923132, 34168952, 34414772]}},
       {"mark": "212", "type": 6, "values": {"privacy_plan": [2136600576, 33923132], "privacy_plan_enable": 1}}]}}},
    {"id": "PLAN4", "password": "pw",
     "families": {"trans_cmd_string.cgi": {"plans": [
       {"mark": "212", "type": 14, "values": {"mode_plan": [36504032], "mode_type": [1], "wake_interval": [0],
                                              "mode_switch_plan_enable": 1}}]}}},
    {"id": "PLAN5", "password": "pw",
     "families": {"trans_cmd_string.cgi": {"plans": [
       {"mark": "212", "type": 2, "values": {"motion_push_plan": [33923132, 34168952, 34414772]}}]}}}
  ]})");
  // Built apart from the other cameras because its recording words are computed by recordWords and
  // cannot stand in the JSON literal. They are appended to its plans before the camera joins the
  // list.
  nlohmann::json recording = nlohmann::json::parse(R"(
    {"id": "PLAN6", "password": "pw", "status": {"support_privacy_pos": "1"},
     "families": {"trans_cmd_string.cgi": {"plans": [
       {"mark": "212", "type": 2, "values": {"motion_push_plan": [33923132, 34168952, 34414772],
                                             "motion_push_plan_enable": 1}},
       {"mark": "212", "type": 6, "values": {"privacy_plan": [2136600576, 33923132], "privacy_plan_enable": 1}}]}}})");
  recording["families"]["trans_cmd_string.cgi"]["plans"].push_back(
      {{"mark", "212"}, {"type", 3}, {"values", {{"record_plan", recordWords()}, {"record_plan_enable", 1}}}});
  devices["devices"].push_back(recording);
  // A camera with the AI plans (the fire plan among them).
  devices["devices"].push_back(nlohmann::json::parse(R"({"id": "PLAN7", "password": "pw", "status": {"support_mode_AiDetect": "0"}})"));
  // The cameras of the dialogs closed during a write: two motion plans, one work-mode plan.
  devices["devices"].push_back(nlohmann::json::parse(R"(
    {"id": "PLAN8", "password": "pw", "families": {"trans_cmd_string.cgi": {"plans": [
      {"mark": "212", "type": 2, "values": {"motion_push_plan": [33923132, 34168952], "motion_push_plan_enable": 1}}]}}})"));
  devices["devices"].push_back(nlohmann::json::parse(R"(
    {"id": "PLAN9", "password": "pw", "status": {"support_low_power": "1"}, "families": {"trans_cmd_string.cgi": {"plans": [
      {"mark": "212", "type": 14, "values": {"mode_plan": [36504032], "mode_type": [1], "wake_interval": [0],
                                             "mode_switch_plan_enable": 1}}]}}})"));
  return devices;
}

// The real provider, whose motion and work-mode plan writes wait while `hold` is set (a
// sleeping camera's write), counting what waits and what got its answer.
class HeldPlanWrites final : public model::DeviceSettingProvider {
 public:
  // Read again every 5 ms by a waiting write, so clearing it lets that write go on at the next
  // poll.
  bool hold = false;
  // Counts the writes that are inside whileHeld. A test waits for 1 to know that the page's write
  // has started and is being held before it closes the dialog.
  int waiting = 0;
  // Goes up once the real provider's write has finished, whether it returned true or false. A test
  // that reuses the provider resets it before each case.
  int answered = 0;

 protected:
  // Waits before it calls the real provider, so the camera receives nothing while the write is
  // held. The parameters are taken by value and therefore live in the coroutine's frame across
  // that wait, even if the page that passed them is gone by then.
  QCoro::Task<bool> do_setMotionAlarmPlan(model::ModelPtr model, model::IntList words, int64_t value) override {
    co_await whileHeld();
    auto writing = DeviceSettingProvider::do_setMotionAlarmPlan(std::move(model), std::move(words), value);
    const bool ok = co_await std::move(writing);
    // Touches this object after the wait, so the provider has to outlive each write in progress.
    // It is a member of the fixture and not of a page for that reason.
    ++answered;
    co_return ok;
  }
  // Follows the same steps as the motion write. The three lists are the words, modes and intervals
  // of the plans, and they are held and passed on together.
  QCoro::Task<bool> do_setWorkModePlan(model::ModelPtr model, model::JsonList a, model::JsonList b, model::JsonList c,
                                       int64_t value) override {
    co_await whileHeld();
    auto writing = DeviceSettingProvider::do_setWorkModePlan(std::move(model), std::move(a), std::move(b), std::move(c), value);
    const bool ok = co_await std::move(writing);
    ++answered;
    co_return ok;
  }

 private:
  // With hold unset the count goes up and down again without a suspension, so an ordinary write
  // passes straight through. The wait sleeps on a timer and does not block, which leaves the event
  // loop free to close the dialog in the meantime.
  QCoro::Task<void> whileHeld() {
    ++waiting;
    while (hold) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    --waiting;
  }
};

class PlanEditSimTest : public device::connect_test::ConnectFixture {
 protected:
  // One simulator serves the whole suite, so what a test writes to a camera is still there when a
  // later test connects to the same id. Tests on a shared camera read the list first, or work out
  // their expectations from what they read.
  static void SetUpTestSuite() { startCamsim(fixture()); }
  static void TearDownTestSuite() { stopCamsim(); }
  void SetUp() override {
    ConnectFixture::SetUp();
    // The init string is looked up by the letters that begin the device ids, so PLAN1 to PLAN9
    // reach the simulator that was just started.
    device::ClientIdentitySettings::current().initStrings["PLAN"] = camsim_->initString();
    // Pages that ask the locator for the setting provider get provider_. The entry refers to a
    // member of this fixture and has to go in TearDown, before the fixture does.
    core::Locator::global().putRef<model::IDeviceSettingProvider>(provider_);
  }
  void TearDown() override {
    core::Locator::global().deleteByKey(core::Locator::keyOf<model::IDeviceSettingProvider>());
    // The sessions move to sessions_ before the models are dropped, so they outlast the models and
    // are still there when ConnectFixture::TearDown runs.
    for (auto& model : models_) sessions_.push_back(model->data->device());
    models_.clear();
    ConnectFixture::TearDown();
  }

  // Makes a model with its own session, connects it to camsim and keeps it in models_ so that
  // TearDown can find the session. The plans on the camera are not read here: a test that needs
  // them in the model calls the matching get method of the provider first.
  model::ModelPtr connected(const std::string& id) {
    auto info = std::make_shared<model::DeviceInfo>(id, "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, id, false, id);
    auto model = std::make_shared<model::DeviceModel>(id, info);
    models_.push_back(model);
    auto session = info->device();
    session->userid = 7;
    EXPECT_EQ(connect(*session), CameraConnectState::connected) << id;
    return model;
  }

  // Stands in for the deletion question and finishes without waiting. True is yes, false is no,
  // and nullopt is a question dismissed without an answer.
  static QCoro::Task<std::optional<bool>> answerWith(std::optional<bool> answer) { co_return answer; }

  // An editor as its route makes it; closed (its registrations gone) when dropped.
  struct Closing {
    void operator()(AppDevicePlanEditLogic* logic) const {
      logic->onClose();
      delete logic;
    }
  };
  using Editor = std::unique_ptr<AppDevicePlanEditLogic, Closing>;
  // Runs onInit by hand, since no route does it here. The callback replaces the question dialog:
  // it records the message in questions_ and gives the fixed answer, yes unless the test says
  // otherwise. The index counts in the model's list, not in the device's slots, and the tests pass
  // 0 when adding.
  Editor editor(model::ModelPtr model, PlanType type, bool isAdd, int index, std::optional<bool> answer = true) {
    Editor logic(new AppDevicePlanEditLogic(AppDevicePlanEditArgs{model, type, isAdd, index, "DorPlanList"},
                                            [this, answer](QString message) {
                                              questions_.push_back(message);
                                              return answerWith(answer);
                                            }));
    logic->onInit();
    return logic;
  }

  // A save that gives no result counts as failed, so a check that expects success cannot pass on a
  // time-out.
  bool save(AppDevicePlanEditLogic& logic) { return await(logic.planEditSave()).value_or(false); }
  bool ok(QCoro::Task<bool>&& task) { return await(std::move(task)).value_or(false); }

  // What camsim keeps under "plan/<kind>/<key>1..21" (-1 where nothing was kept). The
  // log is marked here: commands() afterwards sees only what came later.
  std::vector<std::string> kept(const std::string& device, const std::string& prefix) {
    camsim_->markLog();
    EXPECT_TRUE(camsim_->control({{"cmd", "family_values"}, {"device", device}}));
    std::vector<std::string> words;
    for (const auto& entry : camsim_->readLog())
      if (entry.value("event", "") == "family_values" && entry.value("device", "") == device) {
        // Starting again at each match leaves the words of the last answer. With no matching entry
        // the result stays empty, which differs from the 21 entries that texts builds, so a
        // missing answer fails the comparison.
        words.clear();
        for (int n = 1; n <= 21; ++n) words.push_back(entry.at("values").value(prefix + std::to_string(n), "-1"));
      }
    return words;
  }

  std::string keptValue(const std::string& device, const std::string& key) {
    camsim_->markLog();
    EXPECT_TRUE(camsim_->control({{"cmd", "family_values"}, {"device", device}}));
    for (const auto& entry : camsim_->readLog())
      if (entry.value("event", "") == "family_values" && entry.value("device", "") == device)
        return entry.at("values").value(key, "<none>");
    return "<no entry>";
  }

  // Brings expected words into the form kept returns: decimal strings filled up with "-1" to 21
  // entries. texts({}) is therefore a device whose slots are all empty, and a -1 among the words
  // stands for a slot emptied in place.
  static std::vector<std::string> texts(const std::vector<int64_t>& words) {
    std::vector<std::string> out;
    for (int64_t w : words) out.push_back(std::to_string(w));
    while (out.size() < 21) out.emplace_back("-1");
    return out;
  }

  // Counts from the last log mark, so a before-and-after comparison must have no kept or keptValue
  // between its two calls. The names passed in end in "1=", which keeps slot 1 apart from slots 10
  // to 19. One write carries the whole list in one command and so counts once.
  size_t writes(const std::string& device, const std::string& part) { return commandsWith(device, part).size(); }

  HeldPlanWrites provider_;
  std::vector<model::ModelPtr> models_;
  std::vector<QString> questions_;  // what each deletion asked
};

// A main window as the root navigator, with a "/home" page and the given pages, and
// optionally a navigator dialog opened over it; the dialog is closed, if still open,
// and the root unset when the host goes.
class DialogHost {
 public:
  // The root is registered before its first page is pushed and shown, so whatever that page or a
  // dialog looks up finds this window. Without a dialog argument the host is just the window, and
  // a test can call open later.
  explicit DialogHost(core::RouteTable pages = {}, std::optional<widgets::NavigatorDialogSpec> dialog = std::nullopt)
      : root_(withHome(std::move(pages))) {
    core::Navigator::setRoot(&root_);
    root_.resize(1200, 1100);
    root_.pushNamed("/home");
    root_.show();
    if (dialog) open(std::move(*dialog));
  }
  ~DialogHost() {
    // The launched coroutine writes closed through a plain pointer to this host, so the host must
    // not go before that has happened. Hence a dialog that is still open is sent back and then
    // waited for, and the root is unset last.
    if (opened_ && !closed) widgets::dialogPageBack();
    if (opened_) {
      EXPECT_TRUE(QTest::qWaitFor([this] { return closed; }, 3000)) << "the dialog closes";
    }
    core::Navigator::setRoot(nullptr);
  }
  // Can be called again once the last dialog has closed, since it resets closed and replaces the
  // spec. Callers look the dialog's navigator up straight after this call, so they count on launch
  // running as far as the opened dialog without a turn of the event loop.
  void open(widgets::NavigatorDialogSpec dialog) {
    spec_ = std::move(dialog);
    closed = false;
    opened_ = true;
    // The spec stays here: a coroutine's own copy of it would be destroyed twice by this compiler.
    core::launch(
        [](DialogHost* host) -> QCoro::Task<void> {
          // The host comes in as a parameter because a coroutine keeps its parameters in its own
          // frame. A capture would belong to the lambda object, which is gone at the end of the
          // launch statement while the dialog is still open.
          widgets::NavigatorDialogSpec spec = host->spec_;
          (void)co_await widgets::openNavigatorDialog(std::move(spec));
          host->closed = true;
        }(this),
        "dialog");
  }
  bool closed = false;
  core::Navigator& root() { return root_; }

 private:
  static core::RouteTable withHome(core::RouteTable pages) {
    // "/home" goes in at the front of the table, and the constructor pushes it, so there is a page
    // under whatever a test adds or opens.
    pages.insert(pages.begin(), {"/home", [] { return static_cast<QWidget*>(new QLabel("home")); }});
    return pages;
  }
  core::Navigator root_;
  widgets::NavigatorDialogSpec spec_;
  // Separates a host that never opened a dialog from one whose dialog is still open. Both have
  // closed at false, but the destructor must wait only for the second.
  bool opened_ = false;
};

TEST_F(PlanEditSimTest, EditingThesecondOfFivePlansSendsAllSlotsAndTheListFollows) {
  auto model = connected("PLAN1");
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  ASSERT_EQ(model->actionPlans.size(), 5u);
  // Index 1 is the 02:00 to 02:30 Monday plan, and the editor has to open with those values before
  // they are changed.
  auto logic = editor(model, PlanType::motion, false, 1);
  EXPECT_EQ(logic->state().startHour.value(), 2);
  EXPECT_EQ(logic->state().selectedWeeks.value(), (std::vector<QString>{"周一"}));
  logic->startEnd().selectedStartHourItem(22);
  logic->startEnd().selectedEndHourItem(6);
  logic->startEnd().selectedEndMinuteItem(0);
  logic->startEnd().selectedStartMinuteItem(0);
  // selectWeeks toggles a day. Friday goes in, and Monday, which the plan already had, comes out.
  logic->weekWidgets().selectWeeks("周五");
  logic->weekWidgets().selectWeeks("周一");
  ASSERT_TRUE(save(*logic));
  EXPECT_FALSE(logic->state().saveLoading.value());
  auto expected = kMotionWords;
  // 22:00 is minute 1320, 06:00 is minute 360 and Friday is bit 29, which gives 538346792. The end
  // is stored as 360 although it falls on the next day, so the smaller end is what marks a plan
  // across midnight.
  expected[1] = 1320 + 360 * 4096 + (int64_t{1} << 29);
  // Taken before kept, which moves the log mark and would hide this command.
  const auto sent = commandsWith("PLAN1", "motion_push_plan1=");
  ASSERT_EQ(sent.size(), 1u);
  // Five plans are set, yet the single command also names slot 21 with -1. Leaving the unused
  // slots out would not show the device that they are empty.
  EXPECT_NE(sent[0].value("command", "").find("motion_push_plan21=-1"), std::string::npos);
  EXPECT_NE(sent[0].value("command", "").find("motion_push_plan_enable=1"), std::string::npos);
  EXPECT_EQ(kept("PLAN1", "plan/212/2/motion_push_plan"), texts(expected));
  ASSERT_EQ(model->actionPlans.size(), 5u);
  EXPECT_EQ(model->actionPlans[1]->sum, expected[1]);
  // Read again: the device answers what was saved.
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  ASSERT_EQ(model->actionPlans.size(), 5u);
  EXPECT_EQ(model->actionPlans[1]->startTime, "22:00");
  EXPECT_EQ(model->actionPlans[1]->endTime, "06:00");
}

TEST_F(PlanEditSimTest, ARefusedWriteOrAListReadAgainShorterLeavesTheModelsList) {
  auto model = connected("PLAN1");
  ASSERT_TRUE(ok(provider_.getPrivacyPlan(model)));
  ASSERT_EQ(model->actionPrivacyPlans.size(), 1u);
  // The fault is named by mark and type, here the privacy plans, and stays in force until it is
  // set to "none". It has to be cleared before the test ends because other tests use the same
  // simulator.
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "PLAN1"}, {"text", "212/6"}, {"state", "refuse"}}));
  auto logic = editor(model, PlanType::privacy, true, 0);
  logic->weekWidgets().selectWeeks("周三");
  EXPECT_FALSE(save(*logic));
  EXPECT_FALSE(logic->state().saveLoading.value());
  EXPECT_EQ(model->actionPrivacyPlans.size(), 1u);
  // The device still holds the one word from the fixture, so the refusal left both the model and
  // the camera unchanged.
  EXPECT_EQ(kept("PLAN1", "plan/212/6/privacy_plan"), texts({kPrivacyWord}));
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "PLAN1"}, {"text", "212/6"}, {"state", "none"}}));

  // The editor opened plan 4 of 5; the list is then read shorter: nothing is sent.
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  // Opened on index 4, the last of five. After the removal that index lies past the end, so the
  // save must notice that its plan is gone.
  auto stale = editor(model, PlanType::motion, false, 4);
  model->actionPlans.removeAt(4);
  const size_t before = writes("PLAN1", "motion_push_plan1=");
  EXPECT_FALSE(save(*stale));
  // Also when another plan now stands at that place.
  auto moved = editor(model, PlanType::motion, false, 1);
  // Four plans are left and the editor was opened on index 1. Removing the first moves the next
  // plan to that place, so the index is still in range but names another plan. Checking the range
  // alone would overwrite that plan.
  model->actionPlans.removeAt(0);
  EXPECT_FALSE(save(*moved));
  // Gives a command sent by mistake time to reach the log before the count is compared.
  QTest::qWait(100);
  EXPECT_EQ(writes("PLAN1", "motion_push_plan1="), before);
  EXPECT_EQ(model->actionPlans.size(), 3u);
}

TEST_F(PlanEditSimTest, AWorkModePlanIsSentWithItsModesAndIntervals) {
  auto model = connected("PLAN2");
  model->aovIntervalList = {"10", "20", "30"};
  ASSERT_TRUE(ok(provider_.getWorkModePlan(model)));
  ASSERT_EQ(model->actionPlansWorkMode.size(), 2u);
  // The editor is asked for lowPower, but the plan at index 1 is an AOV plan, and the plan's own
  // mode wins. Its interval of 10 s is the first entry of the list set above, hence index 0.
  auto logic = editor(model, PlanType::lowPower, false, 1);
  EXPECT_EQ(logic->state().planType.value(), PlanType::aov);
  EXPECT_EQ(logic->state().selectedIndexAOV->value(), 0);
  // The state holds an index into the interval list and not seconds: index 2 is 30, the value the
  // camera is then expected to keep.
  logic->state().selectedIndexAOV->set(2);
  logic->startEnd().selectedEndHourItem(14);
  ASSERT_TRUE(save(*logic));
  EXPECT_EQ(model->modeSwitchPlanEnable.value(), 1);
  EXPECT_EQ(kept("PLAN2", "plan/212/14/wake_interval"), texts({0, 30}));
  EXPECT_EQ(kept("PLAN2", "plan/212/14/mode_type"), texts({1, 2}));
  // The edited word is 12:00 to 14:00 on Tuesday: 720 + 840 * 4096 + 2^26. The first plan is
  // untouched in the three lists, which shows that they were written together and in the same
  // order.
  EXPECT_EQ(kept("PLAN2", "plan/212/14/mode_plan"), texts({36504032, 720 + 840 * 4096 + (int64_t{1} << 26)}));
  EXPECT_EQ(model->actionPlansWorkMode[1]->wakeInterval, 30);

  // Past midnight is refused before anything is sent.
  auto late = editor(model, PlanType::lowPower, true, 0);
  // 22:00 to 06:00 is accepted for a motion plan but not for a work-mode plan. A weekday is chosen
  // as well, so a missing day cannot be the reason for the refusal.
  late->startEnd().selectedStartHourItem(22);
  late->startEnd().selectedEndHourItem(6);
  late->weekWidgets().selectWeeks("周四");
  const size_t before = writes("PLAN2", "mode_plan1=");
  EXPECT_FALSE(save(*late));
  EXPECT_EQ(writes("PLAN2", "mode_plan1="), before);
}

// An AOV plan over an AOV plan with another interval on a shared weekday: the notice,
// and nothing sent (the rules themselves: WorkModePlanUtilsTest.ConflictChecks).
TEST_F(PlanEditSimTest, AnOverlappingAovPlanWithAnotherIntervalShowsTheNoticeAndSendsNothing) {
  auto model = connected("PLAN2");
  model->aovIntervalList = {"10", "20", "30"};
  ASSERT_TRUE(ok(provider_.getWorkModePlan(model)));
  ASSERT_EQ(model->actionPlansWorkMode.size(), 2u);
  // Read from the model and not assumed, since an earlier test may have saved another interval to
  // this camera. An existing 10 or 30 leads to index 1, which is 20, and an existing 20 leads to
  // index 2, which is 30. The two therefore always differ.
  const int64_t existing = model->actionPlansWorkMode[1]->wakeInterval.value_or(0);
  core::Navigator root(core::RouteTable{{"/home", [] { return static_cast<QWidget*>(new QLabel("home")); }}});
  core::Navigator::setRoot(&root);
  root.resize(1200, 1000);
  root.pushNamed("/home");
  root.show();
  auto logic = editor(model, PlanType::aov, true, 0);
  logic->state().planType.set(PlanType::aov);
  logic->state().selectedIndexAOV->set(existing == 20 ? 2 : 1);  // another interval
  // The new plan starts at half past the existing start hour and ends an hour after its end hour.
  // Against 12:00 to 13:00 it is 12:30 to 14:00, so the two share 12:30 to 13:00.
  const plans::PlanTimes times = plans::timesOf(*model->actionPlansWorkMode[1]);
  logic->startEnd().selectedStartHourItem(times.startHour);
  logic->startEnd().selectedStartMinuteItem(30);
  logic->startEnd().selectedEndHourItem(times.endHour + 1);
  logic->startEnd().selectedEndMinuteItem(0);
  for (const QString& day : plans::weekLabelsOf(*model->actionPlansWorkMode[1], logic->state().normalWeeks))
    logic->weekWidgets().selectWeeks(day);
  const size_t before = writes("PLAN2", "mode_plan1=");
  // Empty until the save has finished, which separates a save still waiting on the notice from one
  // that returned false. The save is launched and not awaited because it ends only after the click
  // further down.
  std::optional<bool> saved;
  core::launch(
      [](AppDevicePlanEditLogic* editor, std::optional<bool>* out) -> QCoro::Task<void> {
        *out = co_await editor->planEditSave();
      }(logic.get(), &saved),
      "overlapping save");
  QWidget* notice = nullptr;
  // The notice is found by its text. From the label the search climbs to the nearest parent that
  // contains a button, which is the part with the button to press.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* w : QApplication::allWidgets())
      if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible() && label->text() == "该时间段设置已存在，无需重新添加")
        for (QWidget* up = label->parentWidget(); up && !notice; up = up->parentWidget())
          if (!up->findChildren<QPushButton*>().isEmpty()) notice = up;
    return notice != nullptr;
  }, 3000)) << "saved: " << saved.value_or(false) << ", writes " << writes("PLAN2", "mode_plan1=") - before;
  // The loading mark is already off while the notice is still open.
  EXPECT_FALSE(logic->state().saveLoading.value());
  const auto buttons = notice->findChildren<QPushButton*>();
  ASSERT_FALSE(buttons.isEmpty());
  buttons.front()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 3000));
  EXPECT_FALSE(*saved);
  EXPECT_EQ(writes("PLAN2", "mode_plan1="), before);
  EXPECT_EQ(model->actionPlansWorkMode.size(), 2u);
  core::Navigator::setRoot(nullptr);
}

// A deletion rewrites all 21 slots with the plan's emptied in place; the list keeps the
// others in order. Privacy plans are switched off by it; the only work-mode plan goes
// with the plan switch 0.
TEST_F(PlanEditSimTest, DeletingAPlanEmptiesItsSlotInPlace) {
  auto model = connected("PLAN3");
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  ASSERT_EQ(model->actionPlans.size(), 3u);
  // The editor is a temporary and lives to the end of the whole expression, so it outlasts the
  // awaited deletion. value_or(true) turns a deletion that gave no result into a failure, since
  // false is the expected answer.
  EXPECT_FALSE(await(editor(model, PlanType::motion, false, 1, false)->deletePlan().deleteClick()).value_or(true));
  EXPECT_FALSE(await(editor(model, PlanType::motion, false, 1, std::nullopt)->deletePlan().deleteClick()).value_or(true));
  EXPECT_EQ(commandsWith("PLAN3", "motion_push_plan1=").size(), 0u);
  ASSERT_TRUE(await(editor(model, PlanType::motion, false, 1)->deletePlan().deleteClick()).value_or(false));
  EXPECT_EQ(questions_.back(), "");  // the dialog's own motion-plan question
  const auto sent = commandsWith("PLAN3", "motion_push_plan1=");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].value("command", "").find("motion_push_plan_enable=1"), std::string::npos);
  // The second slot becomes -1 and the third word stays in slot 3, while the model's list closes
  // up to two plans. A position in the list and a slot number can differ from here on.
  EXPECT_EQ(kept("PLAN3", "plan/212/2/motion_push_plan"), texts({33923132, -1, 34414772}));
  ASSERT_EQ(model->actionPlans.size(), 2u);
  EXPECT_EQ(model->actionPlans[0]->sum, 33923132);
  EXPECT_EQ(model->actionPlans[1]->sum, 34414772);

  ASSERT_TRUE(ok(provider_.getPrivacyPlan(model)));
  ASSERT_EQ(model->actionPrivacyPlans.size(), 2u);
  ASSERT_TRUE(await(editor(model, PlanType::privacy, false, 1)->deletePlan().deleteClick()).value_or(false));
  // The deleted plan was in slot 2, so the remaining word is followed by empty slots alone.
  EXPECT_EQ(kept("PLAN3", "plan/212/6/privacy_plan"), texts({kPrivacyWord}));
  // The switch goes to 0 although one privacy plan is left. The motion deletion above sent 1 with
  // two plans left.
  EXPECT_EQ(keptValue("PLAN3", "plan/212/6/privacy_plan_enable"), "0");
  EXPECT_EQ(model->privacy_plan_enable.value(), 0);
  EXPECT_EQ(model->actionPrivacyPlans.size(), 1u);

  auto battery = connected("PLAN4");
  ASSERT_TRUE(ok(provider_.getWorkModePlan(battery)));
  ASSERT_EQ(battery->actionPlansWorkMode.size(), 1u);
  // First the device refuses: the model must keep its plan, because the camera still has it. The
  // same deletion is then repeated with the fault cleared.
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "PLAN4"}, {"text", "212/14"}, {"state", "refuse"}}));
  EXPECT_FALSE(await(editor(battery, PlanType::lowPower, false, 0)->deletePlan().deleteClick()).value_or(true));
  EXPECT_EQ(battery->actionPlansWorkMode.size(), 1u);
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "PLAN4"}, {"text", "212/14"}, {"state", "none"}}));
  ASSERT_TRUE(await(editor(battery, PlanType::lowPower, false, 0)->deletePlan().deleteClick()).value_or(false));
  EXPECT_EQ(questions_.back(), "确定要删除该工作模式计划吗？");
  // The three parallel lists are emptied together. A mode or an interval left behind would stand
  // at a position that no longer has a plan.
  EXPECT_EQ(kept("PLAN4", "plan/212/14/mode_plan"), texts({}));
  EXPECT_EQ(kept("PLAN4", "plan/212/14/mode_type"), texts({}));
  EXPECT_EQ(kept("PLAN4", "plan/212/14/wake_interval"), texts({}));
  EXPECT_EQ(keptValue("PLAN4", "plan/212/14/mode_switch_plan_enable"), "0");
  EXPECT_TRUE(battery->actionPlansWorkMode.empty());
  EXPECT_EQ(battery->modeSwitchPlanEnable.value(), 0);
}

// AI and fire plans go out through the AI plan command, every slot of the kind, on a
// save and on a deletion.
TEST_F(PlanEditSimTest, AiAndFirePlansAreSavedAndDeletedWithEverySlot) {
  auto model = connected("PLAN7");
  // A missing answer becomes a null pointer and fails the assertion, so the test does not go on
  // without the camera's AI status.
  ASSERT_TRUE(await(model->data->device()->layer<device::AICommand>()->getStatus(false, std::nullopt, 0s)).value_or(nullptr));
  struct Case {
    PlanType type;
    const char* kept;
  };
  // The two kinds keep their words under different types and names, so a save sent as the wrong
  // kind would leave the expected slots empty.
  for (const Case c : {Case{PlanType::areaIntrusion, "plan/1/14/region_entry_plan"}, Case{PlanType::fire, "plan/1/12/fire_plan"}}) {
    auto adding = editor(model, c.type, true, 0);
    adding->weekWidgets().selectWeeks("周一");
    ASSERT_TRUE(save(*adding)) << c.kept;
    // No time was set, so the word shows the defaults of a new plan: 00:00 to 23:59, here on
    // Monday, 1439 * 4096 + 2^25 = 39448576.
    EXPECT_EQ(kept("PLAN7", c.kept), texts({wordOf(0, 1439, {1})})) << c.kept;
    ASSERT_EQ(plans::planListOf(*model, c.type).size(), 1u) << c.kept;
    ASSERT_TRUE(await(editor(model, c.type, false, 0)->deletePlan().deleteClick()).value_or(false)) << c.kept;
    EXPECT_EQ(kept("PLAN7", c.kept), texts({})) << c.kept;
    EXPECT_TRUE(plans::planListOf(*model, c.type).empty()) << c.kept;
  }
}

// The editor in the plan dialog, as the plan list opens it: the dialog's navigator is
// found by its id, the time sheet and the chips set the plan, saving closes the dialog
// and camsim keeps the new list.
TEST_F(PlanEditSimTest, ThePlanDialogSavesAPlanTheDeviceThenHolds) {
  auto model = connected("PLAN1");
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  std::vector<int64_t> before;  // what the device holds now (other cases of this run may have changed it)
  for (const auto& plan : model->actionPlans.value()) before.push_back(*plan->sum);
  core::Navigator root(core::RouteTable{{"/home", [] { return static_cast<QWidget*>(new QLabel("home")); }},
                                        AppDevicePlanEditConfig::getPage()});
  core::Navigator::setRoot(&root);
  root.resize(1200, 1100);
  root.pushNamed("/home");
  root.show();
  bool closed = false;
  core::launch(
      [](bool* done, model::ModelPtr device) -> QCoro::Task<void> {
        // Built apart: a temporary inside co_await is destroyed twice by this compiler.
        widgets::NavigatorDialogSpec spec{widgets::kPlanDialogSize, AppDevicePlanEditConfig::kRoute,
                                          AppDevicePlanEditArgs{device, PlanType::motion, true, 0, "DorPlanList"},
                                          widgets::kPlanNavigatorId};
        (void)co_await widgets::openNavigatorDialog(std::move(spec));
        *done = true;
      }(&closed, model),
      "plan dialog");
  // Looked up by id because the editor page lives on a navigator inside the dialog and not on the
  // root, whose page stays as it was.
  core::Navigator* inner = core::Navigator::byId(widgets::kPlanNavigatorId);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->currentRoute(), "/device_plan_edit");
  auto* dialog = qobject_cast<QDialog*>(inner->window());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->size(), QSize(600, 1000));

  inner->findChild<QPushButton*>("planStartRow")->click();
  // This is a first guess. The loop over the top-level widgets then replaces it with the sheet
  // found by its object name, and the checks below rely on that name.
  auto* sheet = QApplication::activeModalWidget();
  QTest::qWait(50);
  for (auto* w : QApplication::topLevelWidgets())
    if (w->objectName() == "planTimeSheet") sheet = w;
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->objectName(), "planTimeSheet");
  auto* hours = sheet->findChild<widgets::FixedExtentPicker*>("hourWheel");
  ASSERT_NE(hours, nullptr);
  hours->jumpToItem(22);
  testsupport::grabWidgetPng(sheet, "plan_edit_time_sheet");
  sheet->findChild<QPushButton*>("timeSheetCancel")->click();  // keeps the turned value
  QTest::qWait(50);
  for (auto* chip : inner->findChildren<QPushButton*>("weekChip"))
    if (chip->text() == "周五") chip->click();
  EXPECT_TRUE(inner->findChild<QPushButton*>("planStartRow")->text().contains("22:00"));
  testsupport::grabWidgetPng(dialog, "plan_edit_dialog");
  // Refused first: the dialog stays with the save label again and says so.
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "PLAN1"}, {"text", "212/2"}, {"state", "refuse"}}));
  auto* save = inner->findChild<QPushButton*>("planSave");
  save->click();
  // An enabled button with its normal label marks the end of the refused save. Waiting for it also
  // makes sure that the second click is not made while the first save is still running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled() && save->text() == "存储"; }, 8000));
  bool said = false;
  // The message is searched among all widgets, since it need not be a child of the dialog.
  for (auto* w : QApplication::allWidgets())
    if (auto* label = qobject_cast<QLabel*>(w); label && label->text() == "设置失败，请稍后再试") said = true;
  EXPECT_TRUE(said);
  EXPECT_FALSE(closed);
  EXPECT_EQ(model->actionPlans.size(), before.size());
  // Takes the refusal's message away before the save that has to succeed.
  core::Snack::hide();
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "PLAN1"}, {"text", "212/2"}, {"state", "none"}}));
  save->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 8000));
  ASSERT_EQ(model->actionPlans.size(), before.size() + 1);
  auto expected = before;
  // The start was turned to 22:00, the end was left at its default of 23:59, and Friday was
  // chosen: 1320 + 1439 * 4096 + 2^29. A new plan is appended after those the device already held.
  expected.push_back(1320 + 1439 * 4096 + (int64_t{1} << 29));
  EXPECT_EQ(kept("PLAN1", "plan/212/2/motion_push_plan"), texts(expected));
  // The navigator's id may still be registered for a moment after the dialog reports that it has
  // closed.
  QTest::qWait(50);
  EXPECT_EQ(core::Navigator::byId(widgets::kPlanNavigatorId), nullptr);
  core::Navigator::setRoot(nullptr);
}

// Back while a save or deletion waits for a sleeping camera: the dialog closes at once
// and its controller goes. When the camera answers later, nothing of the dialog is
// touched (no snack, no second close that would take the window's own page away), and
// the device model follows what the camera took.
TEST_F(PlanEditSimTest, APlanDialogClosedWhileItsWriteIsHeldLeavesTheWindowAlone) {
  auto motion = connected("PLAN8");
  auto battery = connected("PLAN9");
  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(motion)));
  ASSERT_TRUE(ok(provider_.getWorkModePlan(battery)));
  // Clicks the first button with this object name whose text matches, where an empty text matches
  // the first one found. The result tells whether there was something to click, so a case fails at
  // once and does not wait for a write that never starts.
  const auto clickIn = [](QWidget* in, const char* name, const QString& text = {}) {
    for (auto* button : in->findChildren<QPushButton*>(name))
      if (text.isEmpty() || button->text() == text) return button->click(), true;
    return false;
  };
  // The question opens as a window of its own after the delete button is clicked, so it is waited
  // for and found among the top-level widgets before yes is pressed.
  const auto confirmDeletion = [] {
    QPushButton* confirm = nullptr;
    const bool shown = QTest::qWaitFor([&] {
      for (auto* w : QApplication::topLevelWidgets())
        if (auto* found = w->findChild<QPushButton*>("deletePlanConfirm"); found && found->isVisible()) confirm = found;
      return confirm != nullptr;
    }, 3000);
    if (shown) confirm->click();
    return shown;
  };
  struct Case {
    const char* what;
    model::ModelPtr device;
    widgets::NavigatorDialogSpec spec;
    // Does the clicks that lead to the write and returns false if a button was missing. The
    // record-plan deletion needs no confirming step because that dialog asks nothing.
    std::function<bool(QWidget* dialog)> start;
  };
  const Case cases[] = {
      {"editor save", motion,
       {widgets::kPlanDialogSize, AppDevicePlanEditConfig::kRoute,
        AppDevicePlanEditArgs{motion, PlanType::motion, true, 0, "DorPlanList"}, widgets::kPlanNavigatorId},
       [&](QWidget* d) { return clickIn(d, "weekChip", "周五") && clickIn(d, "planSave"); }},
      {"editor deletion", motion,
       {widgets::kPlanDialogSize, AppDevicePlanEditConfig::kRoute,
        AppDevicePlanEditArgs{motion, PlanType::motion, false, 0, "DorPlanList"}, widgets::kPlanNavigatorId},
       [&](QWidget* d) { return clickIn(d, "planDelete") && confirmDeletion(); }},
      {"editor work-mode save", battery,
       {widgets::kPlanDialogSize, AppDevicePlanEditConfig::kRoute,
        AppDevicePlanEditArgs{battery, PlanType::lowPower, true, 0, "DorPlanList"}, widgets::kPlanNavigatorId},
       [&](QWidget* d) { return clickIn(d, "weekChip", "周五") && clickIn(d, "planSave"); }},
      {"record-plan save", motion,
       {widgets::kPlanDialogSize, AppActionPlanConfig::kRoute, AppActionPlanArgs{motion, true, 0, PlanType::motion, "DevSetAlarm"},
        widgets::kRecordPlanNavigatorId},
       [&](QWidget* d) { return clickIn(d, "actionPlanChip", "周六") && clickIn(d, "actionPlanSave"); }},
      {"record-plan deletion", motion,
       {widgets::kPlanDialogSize, AppActionPlanConfig::kRoute, AppActionPlanArgs{motion, false, 0, PlanType::motion, "DevSetAlarm"},
        widgets::kRecordPlanNavigatorId},
       [&](QWidget* d) { return clickIn(d, "actionPlanDelete"); }},
  };
  for (const Case& c : cases) {
    DialogHost host({AppDevicePlanEditConfig::getPage(), AppActionPlanConfig::getPage(),
                     {"/second", [] { return static_cast<QWidget*>(new QLabel("second")); }}});
    // A page above "/home" makes a second close visible: it would take "/second" away and leave
    // "/home" as the current route.
    host.root().pushNamed("/second");
    // Set before the clicks, so the write is caught before it reaches the camera. The count of
    // answers starts again for each case.
    provider_.hold = true;
    provider_.answered = 0;
    host.open(c.spec);
    core::Navigator* inner = core::Navigator::byId(*c.spec.navigatorId);
    ASSERT_NE(inner, nullptr) << c.what;
    ASSERT_TRUE(c.start(inner->window())) << c.what;
    // The dialog may be closed only once its write has started and is held. Going back sooner
    // would test a dialog that had sent nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider_.waiting == 1; }, 5000)) << c.what;
    widgets::dialogPageBack();
    // The write is still held here, so this shows that closing does not wait for the camera.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.closed; }, 3000)) << c.what;
    QTest::qWait(20);  // the dialog's controller goes on the next turn
    provider_.hold = false;
    // The base provider has finished by now, and what it resumes next runs without the dialog that
    // started it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider_.answered == 1; }, 10000)) << c.what;
    QTest::qWait(150);  // what the answer resumes (and a deletion's message delay) runs
    EXPECT_EQ(host.root().currentRoute(), "/second") << c.what;
    EXPECT_FALSE(core::Snack::isShowing()) << c.what;
    core::Snack::hide();
    // The model holds the device's plans, as the device kept them.
    const bool workMode = c.device == battery;
    // Emptied slots are dropped before comparing, because the model's list has no gaps: device
    // slots a, -1, b must match a list of a, b. The order has to agree as well as the words.
    std::vector<std::string> held;
    for (const auto& word : kept(c.device->id, workMode ? "plan/212/14/mode_plan" : "plan/212/2/motion_push_plan"))
      if (word != "-1") held.push_back(word);
    std::vector<std::string> listed;
    for (const auto& plan : (workMode ? c.device->actionPlansWorkMode : c.device->actionPlans).value())
      listed.push_back(std::to_string(plan->sum.value_or(-1)));
    EXPECT_EQ(listed, held) << c.what;
    // The next case starts from the device's own list (a deletion leaves its slot empty).
    ASSERT_TRUE(ok(workMode ? provider_.getWorkModePlan(c.device) : provider_.getMotionAlarmPlan(c.device))) << c.what;
  }
}

// The plan dialog opened on the list, as the monitor tab and the working-mode page open it.
class PlanListDialog {
 public:
  // Registers the list and the editor, since a card or an add button pushes the editor on the same
  // navigator inside the dialog. The list page then reads the camera's plans by itself, so the
  // caller has to wait for the cards.
  PlanListDialog(model::ModelPtr device, PlanType type)
      : root_(core::RouteTable{{"/home", [] { return static_cast<QWidget*>(new QLabel("home")); }},
                               AppDevicePlanListConfig::getPage(), AppDevicePlanEditConfig::getPage()}) {
    core::Navigator::setRoot(&root_);
    root_.resize(1200, 1100);
    root_.pushNamed("/home");
    root_.show();
    core::launch(
        [](bool* done, model::ModelPtr model, PlanType kind) -> QCoro::Task<void> {
          widgets::NavigatorDialogSpec spec{widgets::kPlanDialogSize, AppDevicePlanListConfig::kRoute,
                                            AppDevicePlanListArgs{model, kind, "DorMonitor"},
                                            widgets::kPlanNavigatorId};
          (void)co_await widgets::openNavigatorDialog(std::move(spec));
          *done = true;
        }(&closed_, std::move(device), type),
        "plan list dialog");
  }
  // The coroutine that opened the dialog writes closed_ through a pointer, so this object waits
  // for it before it goes. If the editor already closed the dialog by saving, there is nothing to
  // send back.
  ~PlanListDialog() {
    if (!closed_) widgets::dialogPageBack();
    EXPECT_TRUE(QTest::qWaitFor([this] { return closed_; }, 3000)) << "the plan list closes";
    core::Navigator::setRoot(nullptr);
  }
  // Looked up afresh on each call and null once the dialog has closed. dialog() and cards()
  // dereference it, so they may be called only while the dialog is open.
  core::Navigator* inner() const { return core::Navigator::byId(widgets::kPlanNavigatorId); }
  QWidget* dialog() const { return inner()->window(); }
  // Leaves out cards that are hidden inside the dialog. Visibility is taken relative to the
  // dialog, so the result does not depend on whether the window itself is shown.
  QList<QWidget*> cards() const {
    QList<QWidget*> shown;
    for (auto* card : inner()->findChildren<QWidget*>("planCell"))
      if (card->isVisibleTo(dialog())) shown.push_back(card);
    return shown;
  }
  static QStringList texts(QWidget* in, const char* name) {
    QStringList out;
    for (auto* label : in->findChildren<QLabel*>(name)) out.push_back(label->text());
    return out;
  }
  bool closed_ = false;

 private:
  core::Navigator root_;
};

TEST_F(PlanEditSimTest, ThePlanListShowsTheDevicesPlansOpensTheEditorAndKeepsTheLimit) {
  auto model = connected("PLAN5");  // the list page's own: no other case changes it
  PlanListDialog dialog(model, PlanType::motion);
  ASSERT_NE(dialog.inner(), nullptr);
  EXPECT_EQ(dialog.inner()->currentRoute(), "/device_plan_list");
  // The loader reads the device's three plans; the cards follow.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.cards().size() == 3; }, 8000));
  EXPECT_EQ(dialog.inner()->findChild<QLabel*>("planListTitle")->text(), "运动侦测定时");
  const auto cards = dialog.cards();
  EXPECT_EQ(cards[0]->height(), 210);
  EXPECT_TRUE(dialog.inner()->findChild<QWidget*>("planListAddBar")->isVisibleTo(dialog.dialog()));
  EXPECT_TRUE(dialog.texts(cards[0], "planCellNextDay").isEmpty());
  // Counts the lit chips as well as naming them, so a card that lights Monday together with other
  // days would fail.
  int lit = 0;
  for (auto* chip : cards[0]->findChildren<QLabel*>("planCellChip"))
    if (chip->property("lit").toBool()) {
      ++lit;
      EXPECT_EQ(chip->text(), "周一");
    }
  EXPECT_EQ(lit, 1);
  // A plan across midnight shows the next-day mark.
  auto late = std::make_shared<model::PlanModel>(model::PlanModel::fromCgi(1320 + 360 * 4096 + (int64_t{1} << 29)));
  // Added to the model alone, with nothing sent to the camera: the cards follow the model's list.
  // The end, 360, lies before the start, 1320, which is what earns the mark.
  model->actionPlans.add(late);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.cards().size() == 4; }, 2000));
  EXPECT_EQ(dialog.texts(dialog.cards()[3], "planCellNextDay"), QStringList{"次日"});
  testsupport::grabWidgetPng(dialog.dialog(), "plan_list_cards");

  // A card opens the editor on that plan; its back returns to the list.
  QTest::mouseClick(dialog.cards()[1], Qt::LeftButton);
  ASSERT_EQ(dialog.inner()->currentRoute(), "/device_plan_edit");
  // 02:00 is the start of the second plan, so the card passed its own index to the editor.
  EXPECT_TRUE(dialog.inner()->findChild<QPushButton*>("planStartRow")->text().contains("02:00"));
  EXPECT_NE(dialog.inner()->findChild<QPushButton*>("planDelete"), nullptr);
  dialog.inner()->pop();
  ASSERT_EQ(dialog.inner()->currentRoute(), "/device_plan_list");

  // 21 plans: the add bar says so and opens nothing; 20: a new plan.
  while (model->actionPlans.size() < 21) model->actionPlans.add(late);
  // The same plan object was added again and again to fill the list, since only its length counts
  // against the limit.
  dialog.inner()->findChild<QPushButton*>("planListAddMore")->click();
  EXPECT_EQ(dialog.inner()->currentRoute(), "/device_plan_list");
  bool said = false;
  for (auto* label : dialog.dialog()->findChildren<QLabel*>())
    if (label->text() == "最多只能添加21个定时计划") said = true;
  EXPECT_TRUE(said);
  // Leaves 20 plans, one below the limit, so the same button now opens the editor.
  model->actionPlans.removeAt(20);
  dialog.inner()->findChild<QPushButton*>("planListAddMore")->click();
  ASSERT_EQ(dialog.inner()->currentRoute(), "/device_plan_edit");
  // The editor made by the route is reached through the locator. It has to be set for adding and
  // must have taken over the kind of the list.
  auto* added = core::tryFind<AppDevicePlanEditLogic>();
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->state().isAdd);
  EXPECT_EQ(added->state().planType.value(), PlanType::motion);
}

TEST_F(PlanEditSimTest, AnEmptyPlanListOffersToAddAndWorkModeCardsNameTheirModes) {
  auto empty = connected("PLAN4");
  {
    PlanListDialog dialog(empty, PlanType::privacy);
    ASSERT_NE(dialog.inner(), nullptr);
    // Time for the list to be read from the camera, so that the empty view is what remains after
    // the answer and not just the state before it.
    QTest::qWait(300);
    auto* none = dialog.inner()->findChild<QWidget*>("planListEmpty");
    ASSERT_NE(none, nullptr);
    // The empty view has an add button of its own, and the bar for adding more stays hidden.
    EXPECT_FALSE(dialog.inner()->findChild<QWidget*>("planListAddBar")->isVisibleTo(dialog.dialog()));
    EXPECT_EQ(dialog.inner()->findChild<QLabel*>("planListTitle")->text(), "物理遮挡定时");
    // The head's glyph and the empty picture are drawn from the packaged assets.
    auto* icon = dialog.inner()->findChild<QLabel*>("planIcon");
    ASSERT_NE(icon, nullptr);
    // Each code point must exist in the font the label really uses. If the icon font had not been
    // loaded, Qt would fall back to another font and the glyph would not be found there.
    for (int code : {59393, 59407, 59411, 59414, 59424, 59428}) EXPECT_TRUE(QFontMetrics(icon->font()).inFontUcs4(code)) << code;
    EXPECT_FALSE(dialog.inner()->findChild<QLabel*>("planListNoPlanPicture")->pixmap().isNull());
    testsupport::grabWidgetPng(dialog.dialog(), "plan_list_empty");
    dialog.inner()->findChild<QPushButton*>("planListAdd")->click();
    EXPECT_EQ(dialog.inner()->currentRoute(), "/device_plan_edit");
  }
  auto battery = connected("PLAN2");
  // The block above ended the first dialog, so its navigator id and the root are free again. Two
  // such dialogs at once would share one id.
  PlanListDialog dialog(battery, PlanType::lowPower);
  ASSERT_NE(dialog.inner(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.cards().size() == 2; }, 8000));
  EXPECT_EQ(dialog.inner()->findChild<QLabel*>("planListTitle")->text(), "工作模式计划");
  const QStringList modes = dialog.texts(dialog.dialog(), "planCellMode");
  ASSERT_EQ(modes.size(), 2);
  EXPECT_NE(modes[0], modes[1]);
  testsupport::grabWidgetPng(dialog.dialog(), "plan_list_work_mode");
  // The AOV plan's card opens the editor for AOV.
  QTest::mouseClick(dialog.cards()[1], Qt::LeftButton);
  ASSERT_EQ(dialog.inner()->currentRoute(), "/device_plan_edit");
  auto* editor = core::tryFind<AppDevicePlanEditLogic>();
  ASSERT_NE(editor, nullptr);
  // The list was opened for lowPower, so AOV can only have come from the plan on the card.
  EXPECT_EQ(editor->state().planType.value(), PlanType::aov);
}

// Choosing the working mode: the offered modes with the current one checked; AOV under
// full-colour night vision asks first, and on yes switches the device to smart night
// vision, then half a second later turns its night mode on; no, or no choice, changes
// nothing. A device that offers no mode says so.
TEST_F(PlanEditSimTest, ChoosingTheWorkingModeAsksBeforeAovUnderFullColourNightVision) {
  auto model = connected("PLAN2");
  // With this value the device offers the three modes checked below.
  model->supportWorkModeV2 = 0x19;
  model->night_vision_mode.set(1);
  std::optional<plans::PlanType> choice;
  std::optional<bool> notice;
  std::vector<plans::PlanType> offered;
  std::optional<plans::PlanType> checked;
  int asked = 0;
  // Builds a fresh editor for each call, so each one starts from lowPower, and returns the mode it
  // ends with. The option list and the night-vision question are replaced by callbacks that record
  // what they were given. PlanType::none stands for leaving the options without a choice. The
  // empty third argument is the deletion question, which this path does not use.
  auto chooser = [&](PlanType type, std::optional<bool> answer) {
    choice = type == PlanType::none ? std::nullopt : std::optional<PlanType>(type);
    notice = answer;
    Editor logic(new AppDevicePlanEditLogic(
        AppDevicePlanEditArgs{model, PlanType::lowPower, true, 0, "DorPlanList"}, {},
        [&](const std::vector<plans::WorkModePlanOption>& options,
            PlanType current) -> QCoro::Task<std::optional<plans::WorkModePlanOption>> {
          offered.clear();
          for (const auto& o : options) offered.push_back(o.planType);
          checked = current;
          std::optional<plans::WorkModePlanOption> picked;
          // A choice that is not among the offered modes leaves picked empty, just as a dismissal
          // does.
          for (const auto& o : options)
            if (choice && o.planType == *choice) picked = o;
          co_return picked;
        },
        [&]() -> QCoro::Task<std::optional<bool>> {
          ++asked;
          co_return notice;
        }));
    logic->onInit();
    (void)await(logic->workModePlan().clickSelectWorkMode());
    return logic->state().planType.value();
  };
  EXPECT_EQ(chooser(PlanType::none, true), PlanType::lowPower);  // dismissed
  EXPECT_EQ(offered, (std::vector<PlanType>{PlanType::lowPower, PlanType::aov, PlanType::constantPower}));
  EXPECT_EQ(checked, PlanType::lowPower);
  EXPECT_EQ(chooser(PlanType::constantPower, true), PlanType::constantPower);
  // Choosing constantPower under the same night-vision setting did not ask, so the question
  // belongs to AOV.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(chooser(PlanType::aov, false), PlanType::lowPower);
  EXPECT_EQ(chooser(PlanType::aov, std::nullopt), PlanType::lowPower);
  // No and a dismissal were both asked, and both kept lowPower. Nothing may have been sent and the
  // night vision setting stays 1.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(model->night_vision_mode.value(), 1);
  EXPECT_TRUE(commandsWith("PLAN2", "param=33&").empty());

  EXPECT_EQ(chooser(PlanType::aov, true), PlanType::aov);
  EXPECT_EQ(model->night_vision_mode.value(), 2);
  EXPECT_EQ(model->nightMode.value(), true);
  const auto smart = commandsWith("PLAN2", "param=33&value=2");
  const auto night = commandsWith("PLAN2", "param=14&value=1");
  ASSERT_EQ(smart.size(), 1u);
  ASSERT_EQ(night.size(), 1u);
  // The log keeps its times as ISO text with milliseconds. Turning both into milliseconds lets the
  // pause between the two commands be measured as a plain difference.
  const auto msOf = [](const nlohmann::json& entry) {
    return QDateTime::fromString(QString::fromStdString(entry.value("time", "")), Qt::ISODateWithMs).toMSecsSinceEpoch();
  };
  // Stamped on receipt: a first command that waited in a busy machine's queues reads the
  // half-second pause short by that wait, so the check is that there is a pause at all
  // (without it the two arrive within a few milliseconds).
  EXPECT_GE(msOf(night[0]) - msOf(smart[0]), 300);

  // Nothing offered: the mode stays, nothing is asked, and the window says so.
  core::Navigator root(core::RouteTable{{"/home", [] { return static_cast<QWidget*>(new QLabel("home")); }}});
  core::Navigator::setRoot(&root);
  root.resize(800, 600);
  root.pushNamed("/home");
  root.show();
  model->supportWorkModeV2 = std::nullopt;
  model->supportNewLowPower.set(0);
  // Emptied first, so finding it still empty afterwards shows that the options were not opened at
  // all.
  offered.clear();
  EXPECT_EQ(chooser(PlanType::aov, true), PlanType::lowPower);
  EXPECT_TRUE(offered.empty());
  bool said = false;
  for (auto* w : QApplication::allWidgets())
    if (auto* label = qobject_cast<QLabel*>(w); label && label->text() == "当前设备不支持工作模式计划") said = true;
  EXPECT_TRUE(said);
  core::Snack::hide();
  core::Navigator::setRoot(nullptr);
}

// The editor of a work-mode plan in the plan dialog: the mode and interval rows; the
// options dialog changes the mode; the interval row opens the interval page on the
// dialog's navigator, whose choice the editor's row shows at once and which sends
// nothing; its close button closes the whole dialog.
TEST_F(PlanEditSimTest, TheWorkModeRowsOpenTheOptionsAndTheIntervalPageWhichSendsNothing) {
  auto model = connected("PLAN2");
  model->aovIntervalList = {"10", "20", "30"};
  model->supportWorkModeV2 = 0x19;
  ASSERT_TRUE(ok(provider_.getWorkModePlan(model)));
  DialogHost host({AppDevicePlanEditConfig::getPage(), AppDoorbellTimeSpaceConfig::getPage()},
                  widgets::NavigatorDialogSpec{widgets::kPlanDialogSize, AppDevicePlanEditConfig::kRoute,
                                               AppDevicePlanEditArgs{model, PlanType::lowPower, true, 0, "DorPlanList"},
                                               widgets::kPlanNavigatorId});
  core::Navigator* inner = core::Navigator::byId(widgets::kPlanNavigatorId);
  ASSERT_NE(inner, nullptr);
  auto* modeRow = inner->findChild<QPushButton*>("planWorkModeRow");
  auto* intervalRow = inner->findChild<QPushButton*>("planAovIntervalRow");
  ASSERT_NE(modeRow, nullptr);
  ASSERT_NE(intervalRow, nullptr);
  EXPECT_TRUE(modeRow->text().contains("省电模式"));
  // The interval applies to AOV plans, so a plan in power saving mode hides its row.
  EXPECT_FALSE(intervalRow->isVisibleTo(inner));

  modeRow->click();
  QDialog* options = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (w->objectName() == "workModeOptions" && w->isVisible()) options = qobject_cast<QDialog*>(w);
    return options != nullptr;
  }, 3000));
  EXPECT_EQ(options->width(), 460);
  EXPECT_LE(options->height(), 520);
  const auto entries = options->findChildren<QWidget*>("workModeOption");
  ASSERT_EQ(entries.size(), 3);
  QStringList marks;
  for (auto* mark : options->findChildren<QLabel*>("workModeOptionMark")) marks << mark->text();
  // The check mark stands on the first entry, the plan's current mode. The other two marks are
  // present but empty.
  EXPECT_EQ(marks, (QStringList{"✔", "", ""}));
  testsupport::grabWidgetPng(options, "plan_work_mode_options");
  QTest::mouseClick(entries[1], Qt::LeftButton);  // AOV
  ASSERT_TRUE(QTest::qWaitFor([&] { return intervalRow->isVisibleTo(inner); }, 3000));
  EXPECT_TRUE(modeRow->text().contains("AOV模式"));
  // A plan switched to AOV starts with the first interval of the device's list.
  EXPECT_TRUE(intervalRow->text().contains("10s"));

  intervalRow->click();
  // The interval page is pushed on the dialog's own navigator, above the editor, so the editor's
  // rows still exist and can be read while the page is shown.
  ASSERT_EQ(inner->currentRoute(), "/work_mode_time_space");
  QList<QWidget*> cells;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    cells = inner->findChildren<QWidget*>("spaceCell");
    return cells.size() == 3;
  }, 2000));
  QStringList titles;
  for (auto* cell : cells) titles << cell->findChild<QLabel*>("spaceCellTitle")->text();
  EXPECT_EQ(titles, (QStringList{"10s", "20s", "30s"}));
  EXPECT_TRUE(cells[0]->findChild<QLabel*>("spaceCellMark")->property("checked").toBool());
  QTest::mouseClick(cells[2], Qt::LeftButton);
  // The mark has to move: the new row gets it and the old one loses it.
  EXPECT_TRUE(cells[2]->findChild<QLabel*>("spaceCellMark")->property("checked").toBool());
  EXPECT_FALSE(cells[0]->findChild<QLabel*>("spaceCellMark")->property("checked").toBool());
  EXPECT_TRUE(intervalRow->text().contains("30s"));
  // Leaves time for a command to arrive, so that finding none means the page really sent nothing.
  QTest::qWait(200);
  EXPECT_TRUE(commandsWith("PLAN2", "aov_wake_interval").empty());
  inner->findChild<QPushButton*>("timeSpaceClose")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.closed; }, 3000));
}

// The interval page on the AOV card: the default list with the device's interval
// marked; a row marks itself and sends its interval (again for the marked row), which
// the device then keeps.
TEST_F(PlanEditSimTest, TheIntervalPageFromTheAovCardSendsTheChosenInterval) {
  auto model = connected("PLAN2");
  // An index into the page's list, not seconds. The page and the test share this one value, so a
  // click can be read back from it.
  auto selected = std::make_shared<core::Rx<int>>(2);  // the card's 15 s
  DialogHost host({AppDoorbellTimeSpaceConfig::getPage()},
                  widgets::NavigatorDialogSpec{widgets::kAovIntervalDialogSize, AppDoorbellTimeSpaceConfig::kRoute,
                                               AppDoorbellTimeSpaceArgs{model, 3, selected}});
  // The spec names no navigator id, so the dialog is found through the object name of its page.
  QWidget* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (auto* page = w->findChild<QWidget*>("timeSpacePage"); page && page->isVisible()) dialog = page->window();
    return dialog != nullptr;
  }, 3000));
  EXPECT_EQ(dialog->size(), QSize(500, 350));
  const auto cells = dialog->findChildren<QWidget*>("spaceCell");
  ASSERT_EQ(cells.size(), 4);
  QStringList titles;
  std::vector<bool> marked;
  for (auto* cell : cells) {
    titles << cell->findChild<QLabel*>("spaceCellTitle")->text();
    marked.push_back(cell->findChild<QLabel*>("spaceCellMark")->property("checked").toBool());
  }
  // No interval list was given to the model here, so the page shows its default four. Index 2
  // among them is 15 s.
  EXPECT_EQ(titles, (QStringList{"5s", "10s", "15s", "30s"}));
  EXPECT_EQ(marked, (std::vector<bool>{false, false, true, false}));
  testsupport::grabWidgetPng(dialog, "aov_interval_page_light");
  QTest::mouseClick(cells[3], Qt::LeftButton);
  // The fourth row is 30 s, the value expected in the command and then in the model.
  EXPECT_EQ(selected->value(), 3);
  ASSERT_EQ(commandsWith("PLAN2", "aov_wake_interval=30", 3000).size(), 1u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->aovDuration.value() == 30; }, 3000));
  QTest::mouseClick(cells[3], Qt::LeftButton);
  // The second click is on the row that is already marked and sends the same command again, which
  // makes two since the log was last marked.
  EXPECT_TRUE(QTest::qWaitFor([&] { return commandsWith("PLAN2", "aov_wake_interval=30").size() == 2; }, 3000));
  widgets::dialogPageBack();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.closed; }, 3000));

  // The dark theme's look.
  core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  ASSERT_TRUE(core::Locator::global().find<shell::AppThemeController>().setThemeMode(shell::AppThemeMode::dark));
  host.open(widgets::NavigatorDialogSpec{widgets::kAovIntervalDialogSize, AppDoorbellTimeSpaceConfig::kRoute,
                                         AppDoorbellTimeSpaceArgs{model, 1, selected}});
  QWidget* dark = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (auto* page = w->findChild<QWidget*>("timeSpacePage"); page && page->isVisible()) dark = page->window();
    return dark != nullptr;
  }, 3000));
  testsupport::grabWidgetPng(dark, "aov_interval_page_dark");
  dark->findChild<QPushButton*>("timeSpaceClose")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.closed; }, 3000));
  // The theme controller sits in the global locator, so it is removed here and tests that follow
  // start without it.
  core::Locator::global().deleteByKey(core::Locator::keyOf<shell::AppThemeController>());
}

// The record-plan dialog's rules without its view: an end hour 0 is hour 24; no weekday
// sends nothing; a deletion empties the slot in place and asks nothing; privacy plans are
// switched off by a deletion and on by a save; a refused write or a list read again
// shorter leaves the model's list.
TEST_F(PlanEditSimTest, TheRecordPlanDialogsSavesAndDeletionsWriteEverySlot) {
  struct Closing {
    void operator()(AppActionPlanLogic* logic) const {
      logic->onClose();
      delete logic;
    }
  };
  using Page = std::unique_ptr<AppActionPlanLogic, Closing>;
  // The counterpart of editor for the record-plan page. No question callback is passed because its
  // deletion does not ask. The page is closed before it is deleted, so its registrations are gone
  // before the next one is made.
  const auto page = [](model::ModelPtr model, PlanType type, bool isAdd, int index) {
    Page logic(new AppActionPlanLogic(AppActionPlanArgs{model, isAdd, index, type, "DevSetAlarm"}));
    logic->onInit();
    return logic;
  };
  auto model = connected("PLAN6");
  {
    auto adding = page(model, PlanType::motion, true, 0);
    EXPECT_EQ(adding->state().startHour.value(), 0);
    EXPECT_EQ(adding->state().endHour.value(), 23);
    EXPECT_EQ(adding->state().endMinute.value(), 59);
    EXPECT_EQ(adding->state().hours.size(), 24u);
    EXPECT_EQ(adding->state().minutes.size(), 60u);
    struct Case {
      int endHour, endMinute;
      int64_t endSent;
    };
    // End hour 0 counts as 24, so 00:00 is 24 * 60 = 1440 and 00:30 is 1470. 06:00 stays 360 even
    // though it may fall on the next day; just hour 0 is moved.
    for (const Case c : {Case{0, 0, 1440}, Case{0, 30, 1470}, Case{23, 59, 1439}, Case{6, 0, 360}}) {
      adding->pickerTime().selectedEndHourItem(c.endHour);
      adding->pickerTime().selectedEndMinuteItem(c.endMinute);
      EXPECT_EQ(adding->saveButton().minutes().second, c.endSent) << c.endHour << ":" << c.endMinute;
    }
    // 08:00-08:00 and 22:00-06:00 are the next day; 08:00-08:01 is not.
    adding->pickerTime().selectedStartHourItem(8);
    // The end counts as the next day when it is not later than the start: 480 against 480 is, 481
    // against 480 is not. In the last case the end minute is still 1, so 361 is compared with
    // 1320.
    adding->pickerTime().selectedEndHourItem(8);
    adding->pickerTime().selectedEndMinuteItem(0);
    EXPECT_TRUE(adding->pickerTime().isNextDay());
    adding->pickerTime().selectedEndMinuteItem(1);
    EXPECT_FALSE(adding->pickerTime().isNextDay());
    adding->pickerTime().selectedStartHourItem(22);
    adding->pickerTime().selectedEndHourItem(6);
    EXPECT_TRUE(adding->pickerTime().isNextDay());
    adding->weekWidget().selectWeeks("周二");
    adding->weekWidget().selectWeeks("周二");  // taken away again
    // Both clicks on Tuesday cancel out, so the save has no weekday. It must return false, with
    // the loading mark off and no command sent.
    EXPECT_FALSE(await(adding->saveButton().save()).value_or(true));
    EXPECT_FALSE(adding->state().saveLoading.value());
    EXPECT_TRUE(commandsWith("PLAN6", "motion_push_plan1=").empty());
  }

  ASSERT_TRUE(ok(provider_.getMotionAlarmPlan(model)));
  ASSERT_EQ(model->actionPlans.size(), 3u);
  ASSERT_TRUE(await(page(model, PlanType::motion, false, 1)->deleteButton().deleteClick()).value_or(false));
  // The same rule as in the editor: the slot is emptied where it stands, and the words behind it
  // do not move up.
  EXPECT_EQ(kept("PLAN6", "plan/212/2/motion_push_plan"), texts({33923132, -1, 34414772}));
  ASSERT_EQ(model->actionPlans.size(), 2u);
  EXPECT_EQ(model->actionPlans[1]->sum, 34414772);

  ASSERT_TRUE(ok(provider_.getPrivacyPlan(model)));
  ASSERT_EQ(model->actionPrivacyPlans.size(), 2u);
  ASSERT_TRUE(await(page(model, PlanType::privacy, false, 1)->deleteButton().deleteClick()).value_or(false));
  EXPECT_EQ(keptValue("PLAN6", "plan/212/6/privacy_plan_enable"), "0");
  EXPECT_EQ(kept("PLAN6", "plan/212/6/privacy_plan"), texts({kPrivacyWord}));
  {
    auto adding = page(model, PlanType::privacy, true, 0);
    adding->weekWidget().selectWeeks("周三");
    ASSERT_TRUE(await(adding->saveButton().save()).value_or(false));
    // The deletion just before left the switch at 0, so the 1 can only come from this save.
    // Swapping the two steps would lose that proof.
    EXPECT_EQ(keptValue("PLAN6", "plan/212/6/privacy_plan_enable"), "1");
    EXPECT_EQ(model->actionPrivacyPlans.size(), 2u);
  }

  // Refused: the page keeps its values, the model its list.
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "PLAN6"}, {"text", "212/2"}, {"state", "refuse"}}));
  {
    // The fault covers this plan type for saves and deletions alike, so both are tried before it
    // is cleared.
    auto adding = page(model, PlanType::motion, true, 0);
    adding->weekWidget().selectWeeks("周四");
    EXPECT_FALSE(await(adding->saveButton().save()).value_or(true));
    EXPECT_FALSE(adding->state().saveLoading.value());
    EXPECT_EQ(adding->state().selectedWeeks.value(), std::vector<QString>{"周四"});
    EXPECT_EQ(model->actionPlans.size(), 2u);
    EXPECT_FALSE(await(page(model, PlanType::motion, false, 0)->deleteButton().deleteClick()).value_or(true));
    EXPECT_EQ(model->actionPlans.size(), 2u);
  }
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "PLAN6"}, {"text", "212/2"}, {"state", "none"}}));

  // The list read again shorter while the page was open: nothing is sent.
  auto stale = page(model, PlanType::motion, false, 1);
  // The page was opened on the last of two plans, and its index now lies past the end of the list.
  // Both its save and its deletion have to notice that.
  model->actionPlans.removeAt(1);
  const size_t before = writes("PLAN6", "motion_push_plan1=");
  stale->weekWidget().selectWeeks("周六");
  EXPECT_FALSE(await(stale->saveButton().save()).value_or(true));
  EXPECT_FALSE(await(stale->deleteButton().deleteClick()).value_or(true));
  QTest::qWait(100);
  EXPECT_EQ(writes("PLAN6", "motion_push_plan1="), before);
}

// The record-plan dialog as the card tab opens it: found by its id; the third of five
// card-recording plans opens with its days; the wheels set 22:00-00:30 with the
// next-day mark; saving sends the five words with the third replaced and closes.
TEST_F(PlanEditSimTest, TheRecordPlanDialogEditsTheThirdOfFivePlans) {
  auto model = connected("PLAN6");
  // The page takes its plan from the model by index, so the five plans must have been read before
  // the dialog opens.
  ASSERT_TRUE(ok(provider_.getReocrdPlan(model)));
  ASSERT_EQ(model->actionCardRecordPlans.size(), 5u);
  DialogHost host({AppActionPlanConfig::getPage()},
                  widgets::NavigatorDialogSpec{widgets::kPlanDialogSize, AppActionPlanConfig::kRoute,
                                               AppActionPlanArgs{model, false, 2, PlanType::record, "DevSetTf"},
                                               widgets::kRecordPlanNavigatorId});
  core::Navigator* inner = core::Navigator::byId(widgets::kRecordPlanNavigatorId);
  ASSERT_NE(inner, nullptr);
  QWidget* dialog = inner->window();
  EXPECT_EQ(dialog->size(), QSize(600, 1000));
  EXPECT_EQ(inner->findChild<QLabel*>("actionPlanTitle")->text(), "定时计划");
  EXPECT_EQ(inner->findChild<QLabel*>("actionPlanStart")->text(), "开启时间: 03:00");
  QStringList lit;
  for (auto* chip : inner->findChildren<QPushButton*>("actionPlanChip"))
    if (chip->property("selected").toBool()) lit << chip->text();
  // The chips stand with Sunday first, whereas the state below lists the days from Monday to
  // Sunday. The two orders are both right and are compared separately.
  EXPECT_EQ(lit, (QStringList{"周日", "周一", "周三"}));
  auto* logic = core::tryFind<AppActionPlanLogic>();
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->state().selectedWeeks.value(), (std::vector<QString>{"周一", "周三", "周日"}));
  auto* nextDay = inner->findChild<QLabel*>("actionPlanNextDay");
  EXPECT_FALSE(nextDay->isVisibleTo(dialog));
  // The wheels are set to 22, 0 and 30. The next-day mark and the end label must follow at once,
  // without a save.
  inner->findChild<widgets::FixedExtentPicker*>("startHourWheel")->jumpToItem(22);
  inner->findChild<widgets::FixedExtentPicker*>("endHourWheel")->jumpToItem(0);
  inner->findChild<widgets::FixedExtentPicker*>("endMinuteWheel")->jumpToItem(30);
  EXPECT_TRUE(nextDay->isVisibleTo(dialog));
  EXPECT_EQ(inner->findChild<QLabel*>("actionPlanEnd")->text(), "结束时间: 00:30");
  ASSERT_NE(inner->findChild<QPushButton*>("actionPlanDelete"), nullptr);
  testsupport::grabWidgetPng(dialog, "record_plan_dialog");
  inner->findChild<QPushButton*>("actionPlanSave")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.closed; }, 8000));
  auto expected = recordWords();
  // 00:30 is sent as 1470, past the end of the day, because end hour 0 counts as 24. The days were
  // not touched and stay Monday, Wednesday and Sunday.
  expected[2] = wordOf(1320, 1470, {1, 3, 7});
  EXPECT_EQ(kept("PLAN6", "plan/212/3/record_plan"), texts(expected));
  ASSERT_EQ(model->actionCardRecordPlans.size(), 5u);
  EXPECT_EQ(model->actionCardRecordPlans[2]->sum, expected[2]);
  EXPECT_EQ(model->actionCardRecordPlans[2]->weekData, "1,3,7");
  QTest::qWait(50);
  EXPECT_EQ(core::Navigator::byId(widgets::kRecordPlanNavigatorId), nullptr);
}

// The deletion question: 360 wide over a wide window, 85 % of a narrow one; its two
// buttons answer yes and no.
TEST_F(PlanEditSimTest, TheDeletionQuestionAnswersWithItsButtons) {
  core::Navigator root(core::RouteTable{{"/home", [] { return static_cast<QWidget*>(new QLabel("home")); }}});
  core::Navigator::setRoot(&root);
  root.pushNamed("/home");
  root.show();
  struct Case {
    int windowWidth;
    const char* button;
    int width;
    bool answer;
  };
  // 85 % of 1200 is 1020, more than 360, so the wide window gives 360. 85 % of 400 is 340, which
  // is below that and is used instead.
  for (const Case c : {Case{1200, "deletePlanConfirm", 360, true}, Case{400, "deletePlanCancel", 340, false}}) {
    root.resize(c.windowWidth, 800);
    // The outer optional tells that the dialog has finished, and the inner one holds its answer.
    // With a single optional, a dialog dismissed without an answer would look like one still open.
    std::optional<std::optional<bool>> answer;
    core::launch(
        [](std::optional<std::optional<bool>>* out) -> QCoro::Task<void> {
          const QString question = "确定要删除该工作模式计划吗？";
          *out = co_await showDeletePlanDialog(question);
        }(&answer),
        "delete question");
    QDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      for (auto* w : QApplication::topLevelWidgets())
        if (w->objectName() == "deletePlanDialog" && w->isVisible()) dialog = qobject_cast<QDialog*>(w);
      return dialog != nullptr;
    }, 3000));
    EXPECT_EQ(dialog->width(), c.width);
    QTest::qWait(400);
    if (c.answer) testsupport::grabWidgetPng(dialog, "plan_delete_question");
    dialog->findChild<QPushButton*>(c.button)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 3000));
    EXPECT_EQ(*answer, std::optional<bool>(c.answer));
  }
  core::Navigator::setRoot(nullptr);
}

// The record-plan dialog and the working-mode options in the dark theme; the options
// dismissed without a choice answer none.
TEST_F(PlanEditSimTest, TheRecordPlanDialogAndTheModeOptionsInTheDarkTheme) {
  // Registered before the dialogs are built, so that they are drawn dark, and deleted at the end
  // of the test.
  core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  ASSERT_TRUE(core::Locator::global().find<shell::AppThemeController>().setThemeMode(shell::AppThemeMode::dark));
  auto model = connected("PLAN6");
  model->supportWorkModeV2 = 0x19;
  DialogHost host({AppActionPlanConfig::getPage()},
                  widgets::NavigatorDialogSpec{widgets::kPlanDialogSize, AppActionPlanConfig::kRoute,
                                               AppActionPlanArgs{model, true, 0, PlanType::recordMotion, "DevSetAlarm"},
                                               widgets::kRecordPlanNavigatorId});
  core::Navigator* inner = core::Navigator::byId(widgets::kRecordPlanNavigatorId);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->findChild<QPushButton*>("actionPlanDelete"), nullptr);  // adding
  EXPECT_EQ(inner->findChild<QLabel*>("actionPlanEnd")->text(), "结束时间: 23:59");
  testsupport::grabWidgetPng(inner->window(), "record_plan_dialog_dark");
  inner->findChild<QPushButton*>("actionPlanBack")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.closed; }, 3000));
  // Going back without saving has sent no plan to the camera.
  EXPECT_TRUE(commandsWith("PLAN6", "motion_record_plan").empty());

  std::optional<std::optional<plans::WorkModePlanOption>> chosen;
  core::launch(
      [](std::optional<std::optional<plans::WorkModePlanOption>>* out, model::ModelPtr device) -> QCoro::Task<void> {
        // Kept in a local so that the options live in the coroutine's frame for as long as the
        // dialog is open.
        const auto options = plans::WorkModePlanUtils::modeOptions(*device);
        *out = co_await showWorkModeOptions(options, PlanType::aov);
      }(&chosen, model),
      "mode options");
  QDialog* options = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (w->objectName() == "workModeOptions" && w->isVisible()) options = qobject_cast<QDialog*>(w);
    return options != nullptr;
  }, 3000));
  QTest::qWait(400);  // past the fade-in
  testsupport::grabWidgetPng(options, "plan_work_mode_options_dark");
  options->reject();
  ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); }, 3000));
  // The call has finished, but without a mode: the outer optional is set and the inner one is
  // empty.
  EXPECT_FALSE(chosen->has_value());
  core::Locator::global().deleteByKey(core::Locator::keyOf<shell::AppThemeController>());
}

// The demo's "Front door" as camsim serves it from the demo's own fixture: the plan
// dialog opens on its motion plans, adds one, and camsim then holds the three.
class DemoPlanDialogTest : public PlanEditSimTest {
 protected:
  // Hides the base class's version, so the suite gets a simulator with this one camera and none of
  // the PLAN cameras. The inherited TearDownTestSuite stops it again.
  static void SetUpTestSuite() {
    std::ifstream in(std::string(DEMO_FIXTURES_DIR) + "/demo-camsim.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto demo = nlohmann::json::parse(text);
    nlohmann::json front;
    for (const auto& device : demo["devices"])
      if (device.value("id", "") == "DEMO-000101-FRONT") front = device;
    front.erase("card");  // its recordings and picture are of no use here
    front.erase("media");
    startCamsim({{"devices", {front}}});
  }
  void SetUp() override {
    PlanEditSimTest::SetUp();
    // Ids that begin with DEMO need an entry of their own, because the base SetUp adds one for
    // PLAN only.
    device::ClientIdentitySettings::current().initStrings["DEMO"] = camsim_->initString();
  }
};

TEST_F(DemoPlanDialogTest, ThePlanDialogAddsAPlanToFrontDoor) {
  const std::string id = "DEMO-000101-FRONT";
  auto info = std::make_shared<model::DeviceInfo>(id, "Front-7kq2", "IPC", "C1", QDateTime(), std::nullopt, "", 0, id,
                                                  false, id);
  auto model = std::make_shared<model::DeviceModel>(id, info);
  // The model is built here and not by connected, which uses the login of the PLAN cameras. It
  // still has to go into models_ so that TearDown hands its session on.
  models_.push_back(model);
  auto session = info->device();
  session->userid = 7;
  ASSERT_EQ(connect(*session), CameraConnectState::connected);
  PlanListDialog dialog(model, PlanType::motion);
  ASSERT_NE(dialog.inner(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.cards().size() == 3; }, 8000));
  EXPECT_EQ(dialog.texts(dialog.cards()[1], "planCellNextDay"), QStringList{"次日"});  // 22:00–06:00
  dialog.inner()->findChild<QPushButton*>("planListAddMore")->click();
  ASSERT_EQ(dialog.inner()->currentRoute(), "/device_plan_edit");
  for (auto* chip : dialog.inner()->findChildren<QPushButton*>("weekChip"))
    if (chip->text() == "周日") chip->click();
  dialog.inner()->findChild<QPushButton*>("planSave")->click();
  // Saving in the editor closes the whole dialog and does not return to the list, so the cards
  // cannot be read after this.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.closed_; }, 8000));
  // The three words from the demo's fixture stay as they were. The second is the 22:00 to 06:00
  // plan marked above, with 1320 in its low 12 bits and 360 after them. The new word comes fourth
  // and uses the untouched default times, 0 to 1439, on Sunday.
  const std::vector<int64_t> held{2135622112, 1041663272, 1076937424, *model::PlanModel::fromPlans(0, 1439, std::vector<int64_t>{7}, id).value->sum};
  EXPECT_EQ(kept(id, "plan/212/2/motion_push_plan"), texts(held));
  EXPECT_EQ(model->actionPlans.size(), 4u);
}

}  // namespace plan_edit_sim
}  // namespace pages
