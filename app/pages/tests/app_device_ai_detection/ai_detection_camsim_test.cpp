// The AI detection tab: the catalogue's gates, and against camsim with the real sessions
// and settings provider the load's reads in order, a load overtaken by another
// selection, legacy rules read before they are written, and the V2 switch.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QCoroTimer>
#include <QTest>

#include "camsim_page_fixture.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "device/commands/camera_command.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/ai_detection_rows.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_page.h"
#include "stores/device_manager.h"
#include "widget_grab.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::ai_detection_camsim_test {
namespace {

using device::CameraConnectState;
using namespace std::chrono_literals;

using camsim_page::snackText;

// Keeps the list order, so comparing its result with EXPECT_EQ checks the position of an entry as
// well as its presence. A missing, extra or swapped id fails the comparison.
std::vector<std::string> idsOf(const std::vector<DesktopAiDetectionItem>& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}

// What lists a V2 entry is that its switch holds a value, whether true or false. The legacy
// entries follow their support flags, and the area and package ones give way once the matching V2
// switch is reported.
TEST(AiDetectionCatalogue, GatesGiveTheIdsInOrder) {
  using Device = model::DeviceModel;
  struct Case {
    const char* name;
    std::function<void(Device&)> set;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases{
      {"nothing reported", [](Device&) {}, {}},
      {"V2 area reported off hides the legacy area",
       [](Device& d) {
         // A switch set to false is still a reported switch, unlike one that holds nothing. The
         // area therefore appears as v2_area even though it is off, and the legacy flag set next
         // adds no second entry.
         d.aiDetectionAreaEnable.set(false);
         d.isSupportAreaIntrusion.set(true);
       },
       {"v2_area"}},
      {"legacy area without the V2 switch",
       [](Device& d) { d.isSupportAreaIntrusion.set(true); },
       {"area_intrusion"}},
      {"V2 package hides the legacy package",
       [](Device& d) {
         d.aiDetectionPackageEnable.set(true);
         d.isSupportPackageDetect.set(true);
       },
       {"v2_package"}},
      {"every entry, smoke sensor last",
       [](Device& d) {
         // Set first here but expected at the end of the list, which shows that the order comes
         // from buildDetectionItems and not from the order in which the flags were set.
         d.supportSmokeAdcSensor.set(1);
         d.aiDetectionHumanEnable.set(true);
         d.aiDetectionCarEnable.set(false);
         d.aiDetectionPetEnable.set(true);
         d.isSupportBirdDetect.set(true);
         // Neither the V2 area nor the V2 package switch is set in this case, so both legacy forms
         // stay. The 14 setters then give 14 entries, with v2_vehicle among them although its
         // switch is off.
         d.isSupportAreaIntrusion.set(true);
         d.isSupportPersonStay.set(true);
         d.isSupportIllegalParking.set(true);
         d.isSupportCrossBorder.set(true);
         d.isSupportOffPostMonitor.set(true);
         d.isSupportCarRetrograde.set(true);
         d.isSupportPackageDetect.set(true);
         d.isSupportFireSmokeDetect.set(true);
         d.isSupportElectricBicycleDetect.set(true);
       },
       {"v2_human", "v2_vehicle", "v2_pet", "bird_detect", "area_intrusion", "person_stay", "illegal_parking",
        "cross_border", "off_post", "car_retrograde", "package_detect", "fire_smoke_detect", "electric_bicycle",
        "smoke_sensor"}},
      {"a smoke sensor other than 1 is not listed", [](Device& d) { d.supportSmokeAdcSensor.set(2); }, {}},
  };
  // Every case gets a new device, so flags set by one case cannot add entries to the next. The
  // case name is printed on a mismatch, because the id lists alone do not tell which gate failed.
  for (const Case& c : cases) {
    Device device("CATALOG", nullptr);
    c.set(device);
    EXPECT_EQ(idsOf(buildDetectionItems(device)), c.ids) << c.name;
  }
}

// The return value of assignLegacyRule tells whether a rule was stored. An empty holder means that
// no rule is known, which is different from a rule that is switched off, and the switch code
// relies on that difference before it writes.
TEST(AiDetectionCatalogue, AnEmptyOrUnreadableRuleLeavesTheHolderEmpty) {
  model::DeviceModel device("RULES", nullptr);
  EXPECT_FALSE(assignLegacyRule(device, model::AiType::personStay, nlohmann::json::object()));
  // This is a JSON string holding the text -1, not a number and not an object, so no rule can be
  // read from it and the holder must stay null.
  EXPECT_FALSE(assignLegacyRule(device, model::AiType::personStay, nlohmann::json("-1")));
  EXPECT_FALSE(device.personStayModel.value());
  ASSERT_TRUE(assignLegacyRule(device, model::AiType::personStay, nlohmann::json::parse(R"({"enable":1,"staytime":90})")));
  ASSERT_TRUE(device.personStayModel.value());
  EXPECT_EQ(device.personStayModel.value()->staytime.value(), 90);
  // A later empty answer keeps the rule read before.
  EXPECT_FALSE(assignLegacyRule(device, model::AiType::personStay, nlohmann::json::object()));
  EXPECT_EQ(device.personStayModel.value()->staytime.value(), 90);
}

// The codes form two pairs, 1 with 2 and 0 with 3. The pair is kept and the switch picks the
// member: on gives 2 or 0, off gives 1 or 3. From 1, on gives 2; from 0, off gives 3; asking for
// the state already held, such as 2 with on, leaves the code as it is.
TEST(AiDetectionSwitchCodes, TheSmokeSensorCodeKeepsTheOtherHalf) {
  struct Case {
    int64_t current;
    bool on;
    int64_t code;
  };
  for (const Case& c : {Case{1, true, 2}, Case{2, false, 1}, Case{0, false, 3}, Case{3, true, 0}, Case{2, true, 2},
                        Case{3, false, 3}})
    EXPECT_EQ(AiDetectionSwitches::smokeSensorCode(c.current, c.on), c.code) << c.current << " " << c.on;
}

// The step is added first and the sum is then limited to the range. 3590 plus 30 is 3620 and
// becomes 3600, 45 minus 30 is 15 and becomes 30, while 120 plus 30 stays 150. A value already at
// a limit does not move further.
TEST(AiDetectionRows, TheSecondsStepperKeepsWithin30And3600) {
  using ai_detection_rows::steppedSeconds;
  EXPECT_EQ(steppedSeconds(3600, 30), 3600);
  EXPECT_EQ(steppedSeconds(3590, 30), 3600);
  EXPECT_EQ(steppedSeconds(30, -30), 30);
  EXPECT_EQ(steppedSeconds(45, -30), 30);
  EXPECT_EQ(steppedSeconds(120, 30), 150);
}

// No name, a null string and 无 are all shown as 关闭. One built-in phrase is reworded from 领域 to 区域,
// and other names, such as Door Bell, pass through unchanged.
TEST(AiDetectionVoiceNames, BroadcastNamesAreNormalised) {
  struct Case {
    std::optional<QString> name;
    QString shown;
  };
  for (const Case& c : {Case{std::nullopt, "关闭"}, Case{QString(), "关闭"}, Case{"无", "关闭"},
                        Case{"私人领域，禁止入内", "私人区域，禁止入内"}, Case{"Door Bell", "Door Bell"}})
    EXPECT_EQ(AppDeviceAiDetectionLogic::_normalizeBroadcastName(c.name), c.shown) << c.name.value_or("(none)").toStdString();
}

// The real provider, whose rule reads of one camera wait while `held` names it.
class GatedSettings final : public model::DeviceSettingProvider {
 public:
  // Empty means that no camera is held. It is compared with the id on every pass of the wait, so
  // clearing it lets a waiting read go on, and reads of other cameras are not delayed meanwhile.
  std::string held;

 protected:
  // The wait suspends the coroutine for 5 ms at a time instead of blocking the thread, so a second
  // load can run to its end while this read is parked. Both parameters are taken by value and so
  // live in the coroutine frame across the suspensions. The base call is qualified; an unqualified
  // one would come back to this override.
  QCoro::Task<model::JsonMap> do_getAiDetectData(model::ModelPtr model, model::Json value) override {
    while (!held.empty() && model->id == held) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return co_await DeviceSettingProvider::do_getAiDetectData(std::move(model), std::move(value));
  }
};

// The cameras are started once for the whole suite, while each test gets its own fixture object
// with a new provider and a new logic. A test that needs to know what was sent for one action
// marks the log just before that action.
class AiDetectionCamsimTest : public camsim_page::CamsimPageFixture {
 protected:
  // The keys of ai_rules are the AiType numbers seen in the commands: 0 is the area rule, 1
  // person-stay and 7 fire and smoke. AIDTRF can be read but is set up to refuse writes, for the
  // tests of a rejected change. AIDTFR holds only rule 7, with its smoke half on and its fire half
  // off.
  static void SetUpTestSuite() {
    // AIDTV2: a V2 AI camera reporting the human, vehicle and area switches, with a
    // person-stay rule (two regions) and a human voice slot. AIDTLG: legacy rules only.
    // AIDTBD: a person-stay rule the camera cannot report.
    startCameras(nlohmann::json::parse(R"({"devices": [
      {"id": "AIDTV2", "password": "pw", "status": {"support_mode_AiDetect": "1", "support_voiceTypedef": "1"},
       "families": {"trans_cmd_string.cgi": {
         "detect": {"ai_v2": 1, "ai_v2_switches": "human_detect,car_detect,area_intrusion_detection"},
         "voices": {"1": {"switch": "1", "filename": "Welcome.wav"}},
         "ai_rules": {"1": {"enable": 1, "staytime": 120, "sensitive": 2, "lightLed": 0, "alarmLed": 0, "areaframe": 1,
                            "region": [{"point": [{"x": 0.1, "y": 0.1}, {"x": 0.5, "y": 0.1}, {"x": 0.5, "y": 0.5}]},
                                       {"point": [{"x": 0.6, "y": 0.6}, {"x": 0.9, "y": 0.6}, {"x": 0.9, "y": 0.9}]}]}}}}},
      {"id": "AIDTLG", "password": "pw", "status": {"support_mode_AiDetect": "1"},
       "families": {"trans_cmd_string.cgi": {
         "ai_rules": {"1": {"enable": 0, "staytime": 60, "sensitive": 1, "lightLed": 0, "alarmLed": 0, "areaframe": 1,
                            "region": [{"point": [{"x": 0.2, "y": 0.2}, {"x": 0.4, "y": 0.2}, {"x": 0.4, "y": 0.4}]}]},
                      "0": {"enable": 1, "object": 1, "sensitive": 1, "lightLed": 0, "alarmLed": 0, "areaframe": 1,
                            "region": [{"point": [{"x": 0.1, "y": 0.1}, {"x": 0.3, "y": 0.1}, {"x": 0.3, "y": 0.3}]}]}}}}},
      {"id": "AIDTBD", "password": "pw", "status": {"support_mode_AiDetect": "1"},
       "families": {"trans_cmd_string.cgi": {"ai_rules": {"1": "not a rule"}}}},
      {"id": "AIDTRF", "password": "pw", "status": {"support_mode_AiDetect": "1"},
       "families": {"trans_cmd_string.cgi": {"detect": {"ai_v2": 1, "ai_v2_switches": "human_detect,car_detect",
                                                         "ai_v2_refuse": "11,13"},
                                              "ai_rules": {"1": {"enable": 1, "staytime": 30, "sensitive": 1, "lightLed": 0, "alarmLed": 0,
                                                                 "areaframe": 1, "region": [{"point": [{"x": 0.2, "y": 0.2},
                                                                 {"x": 0.4, "y": 0.2}, {"x": 0.4, "y": 0.4}]}]}},
                                              "ai_rules_refuse": "1"}}},
      {"id": "AIDTFR", "password": "pw", "status": {"support_mode_AiDetect": "1"},
       "families": {"trans_cmd_string.cgi": {
         "ai_rules": {"7": {"sensitive": 1, "alarmLed": 0, "firePlace": 0, "areaframe": 0,
                            "fire": {"fireEnable": 0, "fireLightLed": 0}, "smoke": {"smokeEnable": 1, "smokeLightLed": 0}}}}}}]})"));
  }
  // Member initialisers run before the constructor body, so settings_ already exists here although
  // it is declared at the end of the class. Assigning it in the constructor also puts the gated
  // provider in place before any SetUp runs.
  AiDetectionCamsimTest() { settingProvider_ = settings_; }

  void SetUp() override {
    CamsimPageFixture::SetUp();
    logic_ = std::make_shared<AppDeviceAiDetectionLogic>();
  }
  // Runs in the reverse order of SetUp: the logic is closed and released while what the base
  // fixture set up is still there. The message is hidden first, because Snack is reached through
  // static calls and a text left showing could meet the next test's check.
  void TearDown() override {
    core::Snack::hide();
    if (logic_) logic_->onClose();
    logic_.reset();
    CamsimPageFixture::TearDown();
  }

  // A listed camera with a connected session, its status read and its legacy support
  // flags set as the status rules would (not selected).
  std::shared_ptr<model::DeviceDesktop> listed(const std::string& id) {
    // The qualifier is needed because this class has a method of the same name, and a plain call
    // would recurse without end. The flags below must be set before the load, since they decide
    // which legacy entries it lists.
    auto desktop = CamsimPageFixture::listed(id);
    if (!desktop) return nullptr;
    const auto& model = desktop->device();
    model->isSupportPersonStay.set(true);
    if (id == "AIDTFR") model->isSupportFireSmokeDetect.set(true);
    if (id == "AIDTLG") model->isSupportAreaIntrusion.set(true);
    if (id == "AIDTV2") model->supportVoiceTypedef.set(1);
    return desktop;
  }
  // Without onInit on the logic, selecting a camera is followed by an explicit loadData in the
  // test. The page test does call onInit, and there the selection alone is enough to bring the
  // list in.
  model::ModelPtr select(const std::string& id) { return selectListed(listed(id)); }
  AppDeviceAiDetectionState& state() { return logic_->state(); }
  // Returns a copy, so an entry kept by a test stays usable after another load replaces the list.
  // Tests assert that an entry exists before the first dereference, as an empty optional must not
  // be dereferenced.
  std::optional<DesktopAiDetectionItem> item(const std::string& id) {
    for (const auto& entry : state().detectionItems.value())
      if (entry.id == id) return entry;
    return std::nullopt;
  }

  std::shared_ptr<GatedSettings> settings_ = std::make_shared<GatedSettings>();
  std::shared_ptr<AppDeviceAiDetectionLogic> logic_;
};

TEST_F(AiDetectionCamsimTest, TheLoadReadsSwitchesRulesParametersVoicesAndPlansInOrder) {
  auto device = select("AIDTV2");
  ASSERT_TRUE(device);
  // Marking the log here limits the order check below to the commands of this load, leaving out
  // those sent while the session was connected and its status was read.
  camsim_->markLog();
  ASSERT_TRUE(await(logic_->loadData()));
  EXPECT_FALSE(state().aiLoading.value());
  EXPECT_EQ(idsOf(state().detectionItems.value()), (std::vector<std::string>{"v2_human", "v2_vehicle", "v2_area", "person_stay"}));
  EXPECT_EQ(state().selectedDetectionId.value(), std::optional<std::string>("v2_human"));
  const std::vector<int> order =
      orderOf("AIDTV2", {"cmd=4500&command=0&", "cmd=4500&command=1&", "cmd=2400&command=1&AiType=1&",
                         "cmd=4500&command=10&", "cmd=2135&command=1&voicetype=1&", "cmd=4500&command=12&",
                         "cmd=4500&command=18&", "cmd=2135&command=1&voicetype=9&", "cmd=2017&command=11&mark=212&"});
  // Each command must have been found and must come strictly after the one before it. The first
  // has no predecessor, hence the guard on i. Other commands may lie in between, since only the
  // relative positions are compared.
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_GE(order[i], 0) << i;
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << i;
    }
  }
  ASSERT_TRUE(device->personStayModel.value());
  EXPECT_EQ(device->personStayModel.value()->staytime.value(), 120);
  // The rule given to AIDTV2 has two regions, so a count of 2 shows that the region list was read
  // along with the plain numbers such as the 120 seconds.
  EXPECT_EQ(logic_->areaCount(model::AiType::personStay), 2);
  EXPECT_TRUE(logic_->isDetectionEnabled(*item("person_stay")));
  EXPECT_EQ(logic_->planText(model::AiType::personStay), QStringLiteral("全天侦测"));
  EXPECT_TRUE(device->aiV2HumanModel.value());
  const auto names = state().v2BroadcastContentNames.value();
  // The count check avoids the exception that at() throws for a missing key, so a missing name
  // fails as a mismatch against an empty string. Only one voice slot of this camera holds a file,
  // so the area entry shows 关闭.
  EXPECT_EQ(names.count("v2_human") ? names.at("v2_human") : std::string(), "Welcome.wav");
  EXPECT_EQ(names.count("v2_area") ? names.at("v2_area") : std::string(), "关闭");
}

TEST_F(AiDetectionCamsimTest, ASelectionMidLoadStopsTheOldLoadAndOnlyTheNewestClearsLoading) {
  auto old = select("AIDTLG");
  ASSERT_TRUE(old);
  // Must be set before the load is launched, or the rule read could pass the gate before the
  // second camera is selected.
  settings_->held = "AIDTLG";
  bool oldDone = false;
  // The lambda captures nothing and takes its pointers as parameters. Parameters are copied into
  // the coroutine frame, whereas captures live in the closure object, a temporary that is gone
  // after this statement while the coroutine is still suspended.
  core::launch([](AppDeviceAiDetectionLogic* logic, bool* done) -> QCoro::Task<void> {
    co_await logic->loadData();
    *done = true;
  }(logic_.get(), &oldDone), "old load");
  // Seeing the first read arrive proves that the old load is under way before it is overtaken. The
  // short wait after it gives the load time to reach the gated rule read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !commandsWith("AIDTLG", "cmd=4500&command=0&").empty(); }, 10000));
  QTest::qWait(100);
  EXPECT_TRUE(state().aiLoading.value());
  auto now = select("AIDTV2");
  ASSERT_TRUE(now);
  ASSERT_TRUE(await(logic_->loadData()));
  EXPECT_FALSE(state().aiLoading.value());
  // The old load, let go, stops at its next check and leaves the state alone.
  state().aiLoading.set(true);
  // The loading flag was just set by hand as a marker: the newest load has finished, so if the
  // flag drops from here on, the old load must have cleared it. The mark makes the log show only
  // what the old load sends after its release.
  camsim_->markLog();
  settings_->held.clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return oldDone; }, 10000));
  EXPECT_TRUE(state().aiLoading.value());
  // The plan read with cmd=2017 comes at the end of a full load, so its absence shows that the old
  // load did not run on. The list still starts with v2_human, an entry AIDTLG does not have.
  EXPECT_TRUE(commandsWith("AIDTLG", "cmd=2017&").empty());
  EXPECT_EQ(idsOf(state().detectionItems.value()).front(), "v2_human");
}

TEST_F(AiDetectionCamsimTest, ALegacySwitchSendsTheWholeRuleAndARefusedReadSendsNothing) {
  auto device = select("AIDTLG");
  ASSERT_TRUE(await(logic_->loadData()));
  ASSERT_TRUE(item("person_stay"));
  EXPECT_FALSE(logic_->isDetectionEnabled(*item("person_stay")));
  camsim_->markLog();
  ASSERT_TRUE(await(logic_->setDetectionEnabled(*item("person_stay"), true)));
  // With cmd=2400, command=0 writes a rule and command=1 reads one. The write must carry the stay
  // time and the regions along with the changed switch, which is why a rule has to be known before
  // it can be switched.
  const auto sent = commandsWith("AIDTLG", "cmd=2400&command=0&");
  ASSERT_EQ(sent.size(), 1u);
  const std::string text = sent.front().value("command", "");
  EXPECT_NE(text.find("AiType=1&"), std::string::npos) << text;
  EXPECT_NE(text.find("AiCfg="), std::string::npos) << text;
  EXPECT_NE(text.find("staytime"), std::string::npos) << text;
  EXPECT_NE(text.find("region"), std::string::npos) << text;
  EXPECT_TRUE(logic_->isDetectionEnabled(*item("person_stay")));
  EXPECT_EQ(snackText(), QStringLiteral("设置成功"));

  core::Snack::hide();
  auto broken = select("AIDTBD");
  ASSERT_TRUE(await(logic_->loadData()));
  ASSERT_TRUE(item("person_stay"));
  // The camera answers with a plain text where a rule is expected. The entry is still listed,
  // because the support flag decides that, but its holder stays null and it counts as off.
  EXPECT_FALSE(broken->personStayModel.value());  // never a rule of defaults
  EXPECT_FALSE(logic_->isDetectionEnabled(*item("person_stay")));
  camsim_->markLog();
  ASSERT_TRUE(await(logic_->setDetectionEnabled(*item("person_stay"), true)));
  // With no rule held, switching on first tries the read once more. That read fails too, so no
  // write follows and the user sees the failure message.
  EXPECT_EQ(commandsWith("AIDTBD", "cmd=2400&command=1&").size(), 1u);  // read again first
  EXPECT_TRUE(commandsWith("AIDTBD", "cmd=2400&command=0&").empty());
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
}

TEST_F(AiDetectionCamsimTest, FireAsksFirstAndTurnsFullColourNightVisionOnOnlyWhenOff) {
  auto device = select("AIDTFR");
  ASSERT_TRUE(await(logic_->loadData()));
  ASSERT_TRUE(item("fire_smoke_detect"));
  // One answer per expected question: decline, accept, accept. The at() call throws if a fourth
  // question is asked, and the final count of 3 shows that switching off in between asked nothing.
  std::vector<bool> answers{false, true, true};
  int asked = 0;
  logic_->switches().setFireQuestion([&]() -> QCoro::Task<std::optional<bool>> {
    co_return answers.at(static_cast<size_t>(asked++));
  });
  // Counts the commands since the last mark that do not concern legacy rules. Zero means that only
  // the rule was sent, and more than zero shows that the night-vision commands went out as well.
  const auto othersThan2400 = [&] {
    size_t n = 0;
    for (const auto& entry : camsim_->commands("AIDTFR"))
      if (entry.value("command", "").find("cmd=2400&") == std::string::npos) ++n;
    return n;
  };
  // Cancelled: nothing is sent.
  camsim_->markLog();
  ASSERT_TRUE(await(logic_->setDetectionEnabled(*item("fire_smoke_detect"), true)));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(camsim_->commands("AIDTFR").empty());
  EXPECT_FALSE(logic_->isDetectionEnabled(*item("fire_smoke_detect")));
  // Already in full colour: only the rule goes out.
  device->support_full_color_night_vision_mode.set(1);
  device->night_vision_mode.set(1);
  ASSERT_TRUE(await(logic_->setDetectionEnabled(*item("fire_smoke_detect"), true)));
  // The log was marked before the cancelled attempt, which sent nothing, so the single write found
  // here belongs to the accepted one.
  const auto sent = commandsWith("AIDTFR", "cmd=2400&command=0&AiType=7&");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent.front().value("command", "").find("fireEnable"), std::string::npos);
  EXPECT_EQ(othersThan2400(), 0u);
  EXPECT_TRUE(logic_->isDetectionEnabled(*item("fire_smoke_detect")));
  // Not in full colour: the night-vision commands go out before the rule.
  ASSERT_TRUE(await(logic_->setDetectionEnabled(*item("fire_smoke_detect"), false)));
  device->night_vision_mode.set(0);
  // Marked after switching off, so that the write which turned fire off is not counted as the one
  // expected from switching it on again.
  camsim_->markLog();
  ASSERT_TRUE(await(logic_->setDetectionEnabled(*item("fire_smoke_detect"), true)));
  EXPECT_EQ(asked, 3);
  EXPECT_GE(othersThan2400(), 2u);
  EXPECT_EQ(device->night_vision_mode.value(), 1);
  EXPECT_EQ(device->nightMode.value(), std::optional<bool>(true));
  EXPECT_EQ(commandsWith("AIDTFR", "cmd=2400&command=0&AiType=7&").size(), 1u);
}

TEST_F(AiDetectionCamsimTest, TheV2HumanSwitchReachesTheCameraAndReadsBack) {
  auto device = select("AIDTV2");
  ASSERT_TRUE(await(logic_->loadData()));
  ASSERT_TRUE(item("v2_human"));
  EXPECT_FALSE(logic_->isDetectionEnabled(*item("v2_human")));
  ASSERT_TRUE(await(logic_->setDetectionEnabled(*item("v2_human"), true)));
  EXPECT_EQ(commandsWith("AIDTV2", "cmd=4500&command=11&").size(), 1u);
  EXPECT_TRUE(logic_->isDetectionEnabled(*item("v2_human")));
  // Clearing the value makes the second load prove itself: a true found afterwards must have been
  // read from the camera and cannot be left over from the switch action.
  device->aiDetectionHumanEnable.set(std::nullopt);
  ASSERT_TRUE(await(logic_->loadData()));
  EXPECT_EQ(device->aiDetectionHumanEnable.value(), std::optional<bool>(true));
}

TEST_F(AiDetectionCamsimTest, ARefusedV2SwitchKeepsTheOldState) {
  auto device = select("AIDTRF");
  ASSERT_TRUE(await(logic_->loadData()));
  ASSERT_EQ(idsOf(state().detectionItems.value()), (std::vector<std::string>{"v2_human", "v2_vehicle", "person_stay"}));
  // Both entries expect the same failure text, so the message is hidden at the start of each
  // round. Otherwise the second round could pass on the text left by the first.
  for (const char* id : {"v2_human", "v2_vehicle"}) {
    core::Snack::hide();
    ASSERT_TRUE(await(logic_->setDetectionEnabled(*item(id), true))) << id;
    EXPECT_FALSE(logic_->isDetectionEnabled(*item(id))) << id;
    EXPECT_FALSE(logic_->isDetectionSaving(*item(id))) << id;
    EXPECT_EQ(snackText(), QStringLiteral("操作失败，请稍后再试")) << id;
  }
  // The switches hold false and not an empty value, so after a refusal they still count as
  // reported and their entries stay in the list.
  EXPECT_EQ(device->aiDetectionHumanEnable.value(), std::optional<bool>(false));
  EXPECT_EQ(device->aiDetectionCarEnable.value(), std::optional<bool>(false));
}

TEST_F(AiDetectionCamsimTest, SensitivityIsSentOnReleaseOnlyWhenItDiffersAndARefusalReturns) {
  auto device = select("AIDTV2");
  ASSERT_TRUE(await(logic_->loadData()));
  AiDetectionSensitivity& levels = logic_->sensitivity();
  const DesktopAiDetectionItem human = *item("v2_human");
  const int start = levels.detectionSensitivity(human);
  // Picks a level that differs from the start whatever the camera reports: a start of 2 gives 1,
  // and any other start gives 2.
  const int other = start == 2 ? 1 : 2;
  // Moved away and back to the start: nothing goes out.
  camsim_->markLog();
  levels.updateDetectionSensitivityDraft(human, other);
  // While the slider is dragged, the shown level follows the draft and the stored level stays put.
  // Release compares against the stored level, which is how a drag back to the start sends
  // nothing.
  EXPECT_EQ(levels.shownSensitivity(human), other);
  EXPECT_EQ(levels.detectionSensitivity(human), start);
  levels.updateDetectionSensitivityDraft(human, start);
  ASSERT_TRUE(await(levels.setDetectionSensitivity(human, start)));
  EXPECT_TRUE(commandsWith("AIDTV2", "cmd=4500&command=11&").empty());
  // Released on another level: sent and kept.
  levels.updateDetectionSensitivityDraft(human, other);
  ASSERT_TRUE(await(levels.setDetectionSensitivity(human, other)));
  const auto sent = commandsWith("AIDTV2", "cmd=4500&command=11&");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent.front().value("command", "").find("sensitivity=" + std::to_string(other)), std::string::npos);
  EXPECT_EQ(levels.detectionSensitivity(human), other);

  // A legacy level the camera refuses returns with "设置失败".
  core::Snack::hide();
  auto refusing = select("AIDTRF");
  ASSERT_TRUE(await(logic_->loadData()));
  const DesktopAiDetectionItem stay = *item("person_stay");
  ASSERT_EQ(levels.detectionSensitivity(stay), 1);
  camsim_->markLog();
  levels.updateDetectionSensitivityDraft(stay, 2);
  ASSERT_TRUE(await(levels.setDetectionSensitivity(stay, 2)));
  // The write did reach the camera, so the return to level 1 comes from its refusal and not from a
  // check made beforehand. The draft must go as well, or the slider would keep showing 2.
  EXPECT_EQ(commandsWith("AIDTRF", "cmd=2400&command=0&AiType=1&").size(), 1u);
  EXPECT_EQ(levels.detectionSensitivity(stay), 1);
  EXPECT_EQ(levels.shownSensitivity(stay), 1);
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  EXPECT_FALSE(state().detailSaving.value());
}

TEST_F(AiDetectionCamsimTest, TargetsNeedOneAndReachTheRuleTheFrameToo) {
  auto device = select("AIDTLG");
  ASSERT_TRUE(await(logic_->loadData()));
  AiDetectionTargets& targets = logic_->targets();
  logic_->selectDetection(*item("area_intrusion"));
  EXPECT_TRUE(state().isTargetPersonSelected.value());
  EXPECT_FALSE(state().isTargetCarSelected.value());
  // Vehicles added: the whole rule goes out with object 3 and reads back.
  camsim_->markLog();
  // An empty optional leaves that target as it is. The rule starts with object 1, a person; adding
  // vehicles contributes 2, which gives the 3 read back below.
  ASSERT_TRUE(await(targets.setTargetType(model::AiType::areaIntrusion, std::nullopt, true, std::nullopt)));
  EXPECT_EQ(commandsWith("AIDTLG", "cmd=2400&command=0&AiType=0&").size(), 1u);
  EXPECT_TRUE(state().isTargetCarSelected.value());
  // With the holder emptied, _ensureLegacyModelLoaded has to fetch the rule again, so the value
  // checked next is what the camera kept and not the local copy.
  device->areaIntrusionModel.set(nullptr);
  ASSERT_TRUE(await(logic_->_ensureLegacyModelLoaded(device, model::AiType::areaIntrusion)).value_or(false));
  EXPECT_EQ(logic_->_targetObjectValue(device, model::AiType::areaIntrusion), 3);
  // None left: refused here, nothing sent, the chips show the rule again.
  core::Snack::hide();
  camsim_->markLog();
  // Deselecting both would leave the rule without a target. The check happens before anything is
  // sent, and the two chips return to the stored object 3, which is person and vehicle.
  ASSERT_TRUE(await(targets.setTargetType(model::AiType::areaIntrusion, false, false, std::nullopt)));
  EXPECT_TRUE(commandsWith("AIDTLG", "cmd=2400&command=0&").empty());
  EXPECT_EQ(snackText(), QStringLiteral("至少选择一个侦测目标"));
  EXPECT_TRUE(state().isTargetPersonSelected.value());
  EXPECT_TRUE(state().isTargetCarSelected.value());
  // The target frame of the person-stay rule.
  EXPECT_TRUE(targets.isTargetFrameEnabled(model::AiType::personStay));
  ASSERT_TRUE(await(targets.setTargetFrameEnabled(model::AiType::personStay, false)));
  device->personStayModel.set(nullptr);
  ASSERT_TRUE(await(logic_->_ensureLegacyModelLoaded(device, model::AiType::personStay)).value_or(false));
  EXPECT_FALSE(targets.isTargetFrameEnabled(model::AiType::personStay));
  EXPECT_FALSE(AiDetectionTargets::supportsTargetFrame(model::AiType::electricBicycleDetect));
}

TEST_F(AiDetectionCamsimTest, V2HumanFramingReachesTheCameraAndARefusalTurnsItBack) {
  select("AIDTV2");
  ASSERT_TRUE(await(logic_->loadData()));
  AiDetectionTargets& targets = logic_->targets();
  // Framing is sent with the same command as the V2 human switch, cmd=4500 with command=11, so the
  // frame field has to be looked for inside the text.
  ASSERT_TRUE(await(targets.setV2HumanFrameEnabled(true)));
  const auto sent = commandsWith("AIDTV2", "cmd=4500&command=11&");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent.front().value("command", "").find("frame=1"), std::string::npos);
  EXPECT_TRUE(targets.isV2HumanFrameEnabled());

  core::Snack::hide();
  select("AIDTRF");
  ASSERT_TRUE(await(logic_->loadData()));
  ASSERT_TRUE(await(targets.setV2HumanTrackEnabled(true)));
  EXPECT_FALSE(targets.isV2HumanTrackEnabled());
  EXPECT_EQ(snackText(), QStringLiteral("操作失败，请稍后再试"));
  EXPECT_FALSE(state().detailSaving.value());
}

TEST_F(AiDetectionCamsimTest, ThePageShowsTheListAndEmptyWithoutACamera) {
  // The logic is registered before the page is built so that the page works with the same object
  // whose state this test reads.
  locator_->put<AppDeviceAiDetectionLogic>(logic_);
  logic_->onInit();
  AppDeviceAiDetectionPage page;
  page.resize(1100, 700);
  page.build();
  page.show();
  page.rebuildNow();
  EXPECT_TRUE(page.findChild<QLabel*>("aiEmpty"));
  select("AIDTV2");
  // Both conditions are needed: the loading flag is also false before a load has begun, so it
  // cannot by itself show that the list has arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state().aiLoading.value() && !state().detectionItems.value().empty(); }, 15000));
  page.rebuildNow();
  EXPECT_TRUE(page.findChild<QWidget*>("aiItem_v2_human"));
  EXPECT_TRUE(page.findChild<QWidget*>("aiItem_person_stay"));
  EXPECT_TRUE(page.findChild<QCheckBox*>("aiItemSwitch_person_stay"));
  EXPECT_TRUE(page.findChild<QWidget*>("aiV2HumanCard"));
  QTest::qWait(50);  // the replaced views go and the new ones are laid out
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, QStringLiteral("ai-detection-list")).isEmpty());
  // A tap on an entry shows it in the detail pane.
  auto* entry = page.findChild<QWidget*>("aiItem_person_stay");
  ASSERT_TRUE(entry);
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(entry->width() / 2, 8));
  EXPECT_EQ(state().selectedDetectionId.value(), std::optional<std::string>("person_stay"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state().aiLoading.value(); }, 15000));
  page.rebuildNow();
  // Looked up only after rebuildNow, since a rebuild replaces the views and a pointer taken
  // earlier may refer to a widget that is gone. The 2 is the number of regions in the person-stay
  // rule of AIDTV2.
  auto* count = page.findChild<QLabel*>("aiAreaCount");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), QStringLiteral("当前区域数量: 2"));
  EXPECT_TRUE(page.findChild<QWidget*>("aiTargetFrameCard"));
  EXPECT_FALSE(page.findChild<QWidget*>("aiV2HumanCard"));
  QTest::qWait(50);
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, QStringLiteral("ai-detection-person-stay")).isEmpty());
}

}  // namespace
}  // namespace pages::ai_detection_camsim_test
