// The working-mode page's sections for each kind of device: which cards and rows show
// (by object name) for the cases the layout decides, what the cards say and mark, and
// screenshots of the V2 page, the NVR's card and a legacy device's page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <set>

#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/app_device_working_mode_logic.h"
#include "pages/app_device_working_mode/app_device_working_mode_page.h"
#include "pages/app_device_working_mode/feature_cells.h"
#include "pages/app_device_working_mode/mode_cards.h"
#include "pages/app_device_working_mode/working_mode_layout.h"
#include "widget_grab.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::working_mode_page_test {
namespace {

// Stands in for the top bar's logic with nothing but the state it holds. A test picks the page's
// device by setting deviceModel in that state, so no device list or selection is needed.
class ManageStateHolder final : public widgets::TopBarLogic {
 public:
  widgets::AppDeviceManageState& manageState() override { return state; }
  widgets::AppDeviceManageState state;
};

using E = WorkingModeEntry;

// The one id fills three of the info's arguments and the model's own id, so two devices differ
// just by id and type. A test sets whatever else it needs on the returned model, before or after
// showing it.
std::shared_ptr<model::DeviceModel> deviceOf(const std::string& id, const std::string& type = "IPC") {
  auto info = std::make_shared<model::DeviceInfo>(id, "pw", type, "C1", QDateTime(), std::nullopt, "", 0, id, false, id);
  return std::make_shared<model::DeviceModel>(id, info);
}

// Registers the state holder and a fresh logic for each test, but leaves the page to the first
// show(), so a test that checks the layout functions alone builds no widget.
class WorkingModePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locator_->put<widgets::TopBarLogic>(manage_, widgets::AppDeviceManageState::kTypeName);
    locator_->put<AppDeviceWorkingModeLogic>(std::make_shared<AppDeviceWorkingModeLogic>());
  }
  void TearDown() override {
    // The page goes first: no view is left alive when the logic leaves the locator and the device
    // turns null, both of which a living page could still reach.
    page_.reset();
    locator_->deleteByKey(core::Locator::keyOf<AppDeviceWorkingModeLogic>());
    manage_->state.deviceModel.set(nullptr);
  }
  // Looks the logic up on each call, so it gives the state of the instance SetUp registered, the
  // same one the page finds.
  AppDeviceWorkingModeState& state() { return core::Locator::global().find<AppDeviceWorkingModeLogic>().state(); }

  // The device is in place before the page is built, so the first build has one to read. A later
  // call keeps the page and its size, swaps the device and rebuilds, which lets one test go
  // through several devices or values.
  void show(std::shared_ptr<model::DeviceModel> device) {
    manage_->state.deviceModel.set(std::make_shared<model::DeviceDesktop>(device));
    if (!page_) {
      page_ = std::make_unique<AppDeviceWorkingModePage>();
      page_->resize(720, 1100);
      page_->build();
      page_->show();
    }
    rebuild();
  }
  // Builds the sections again and lets the new views show.
  void rebuild() {
    // The sections are made anew here, so the tests look their widgets up by name again after each
    // rebuild instead of keeping pointers across it.
    page_->rebuildNow();
    QCoreApplication::processEvents();
  }
  // The object names of the page's cards and rows, in no order.
  std::set<std::string> shown() const {
    std::set<std::string> names;
    for (QWidget* child : page_->findChildren<QWidget*>()) {
      const std::string name = child->objectName().toStdString();
      // A widget whose name is not in this set is passed over in silence, so a new card must be
      // added here before a test can expect it or notice it.
      static const std::set<std::string> known{"adaptiveModeCard", "AllDayCell", "SleepCell", "SleepSmartCell",
                                               "SleepModeV2Widget", "ModePlanCell", "featurePowerTitle", "AutoCell",
                                               "StayCell", "SleepContinuCell", "SleepDeepCell", "FrequencyCell"};
      // isHidden() is true for a widget that was itself hidden, not for one whose parent is out of
      // sight, so a card counts even where isVisible() would say no. Two widgets with one name
      // count once.
      if (known.count(name) && !child->isHidden()) names.insert(name);
    }
    return names;
  }
  // Joins the texts of the card's labels with a bar, so a phrase spread over two labels does not
  // match. A missing card gives an empty string: a check that some text is absent passes then too,
  // and needs the card's presence checked separately.
  QString textIn(const char* card) const {
    QStringList texts;
    if (auto* widget = page_->findChild<QWidget*>(QString::fromLatin1(card)))
      for (auto* label : widget->findChildren<QLabel*>()) texts << label->text();
    return texts.join(QLatin1Char('|'));
  }
  // False both for a card without the mark and for a card that is not on the page.
  bool marked(const char* card) const {
    auto* widget = page_->findChild<QWidget*>(QString::fromLatin1(card));
    return widget && widget->findChild<QWidget*>(QStringLiteral("modeSelectionMark"));
  }

  // Declared first, so it is destroyed last, after the page and the state holder that were used
  // through it.
  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<ManageStateHolder> manage_ = std::make_shared<ManageStateHolder>();
  std::unique_ptr<AppDeviceWorkingModePage> page_;
};

// The layout's decisions, one row per case; the state's flags and the device's fields
// are set as the refresh and the reads leave them.
TEST_F(WorkingModePageTest, TheSectionsFollowTheLayoutRules) {
  // The set function changes a fresh state and device, and the two lists are what the layout must
  // then return. Type and id come last with defaults, so just the NVR and YX rows name their own.
  struct Row {
    const char* name;
    std::function<void(AppDeviceWorkingModeState&, model::DeviceModel&)> set;
    std::vector<E> mode;
    std::vector<E> feature;
    std::string type = "IPC";
    std::string id = "WMP1";
  };
  // Sets the three V2 modes together, so a row states the whole combination: v2(s, false, true,
  // false) leaves AOV as the one mode and gives the AOV card without the power-saving card.
  const auto v2 = [](AppDeviceWorkingModeState& s, bool eco, bool aov, bool constant) {
    s.supportWorkModeV2.set(true);
    s.ecoModeV2.set(eco);
    s.aovModeV2.set(aov);
    s.continuousPowerModeV2.set(constant);
  };
  // Rows differ in small steps, so neighbours explain each other. 0x05 sets bits 0 and 2, and the
  // list has the power-saving and deep cells but no continuous cell. An aovModeEnable of 0 is
  // still a value and brings the AOV card, while null does not. With that card present, a
  // supportAovModePlan of 0 drops the plan card and null keeps it.
  const Row rows[] = {
      {"NVR adaptive even with V2",
       [&](auto& s, auto& d) { d.supportLowAutoMode.set(true); v2(s, true, true, true); },
       {E::adaptiveCard}, {E::featureTitle, E::humanCell}, "NVR"},
      {"power switch off, legacy", [](auto& s, auto&) { s.sys_setting_power_mode.set(false); }, {}, {E::featureTitle, E::humanCell}},
      {"power switch off, V2 shown anyway",
       [&](auto& s, auto&) { s.sys_setting_power_mode.set(false); v2(s, true, false, false); }, {E::ecoCard},
       {E::featureTitle, E::humanCell}},
      {"plain legacy: power saving and continuous", [](auto&, auto&) {}, {E::ecoCard, E::continuousCell},
       {E::featureTitle, E::humanCell}},
      {"legacy low power 7", [](auto&, auto& d) { d.supportLowPower.set(7); }, {E::ecoCard}, {E::featureTitle, E::humanCell}},
      {"mode bits 0x05 with AOV",
       [](auto&, auto& d) { d.supportNewLowPower.set(0x05); d.aovModeEnable.set(0); d.supportAovModePlan.set(0); },
       {E::ecoCard, E::aovCard, E::deepCell}, {E::featureTitle, E::humanCell}},
      {"63.27.405 hides the legacy plan card",
       [](auto&, auto& d) { d.supportWorkModePlan.set(1); d.currentSystemVer.set("63.27.405.1"); },
       {E::ecoCard, E::continuousCell}, {E::featureTitle, E::humanCell}},
      {"63.27.405 with V2 plans keeps it",
       [&](auto& s, auto& d) { d.currentSystemVer.set("63.27.405.1"); d.supportWorkModePlanV2.set(1); v2(s, false, true, false); },
       {E::aovCard, E::planCard}, {E::featureTitle, E::humanCell}},
      {"AOV with plan support null shows the plan card", [](auto&, auto& d) { d.aovModeEnable.set(1); },
       {E::ecoCard, E::aovCard, E::continuousCell, E::planCard}, {E::featureTitle, E::humanCell}},
      {"V2 constant power only", [&](auto& s, auto&) { v2(s, false, false, true); },
       {E::constantCard, E::sleepCard}, {E::featureTitle, E::humanCell}},
      {"very low hides every feature row",
       [](auto&, auto& d) { d.lowMode.set(model::LowMode::veryLow); d.isSupportLowPower.set(true); },
       {E::ecoCard, E::continuousCell}, {}},
      {"ZLM7 stays without frequency",
       [](auto& s, auto& d) {
         // Alarm level 2 is also the level in the row that expects the frequency cell; here the
         // switched-off frequency setting keeps that cell away. The stay cell is expected although
         // the motion switch is off as well.
         d.modelType.set("ZLM7"); d.alarmLevel.set(2); s.sys_setting_detection_frequency.set(false);
         s.sys_setting_motion_detection.set(false);
       },
       {E::ecoCard, E::continuousCell}, {E::featureTitle, E::stayCell}},
      {"alarm level 0 and length -1 remove their rows",
       [](auto&, auto& d) { d.alarmLevel.set(0); d.alarmVideoType.set(true); d.alarmTime.set(-1); },
       {E::ecoCard, E::continuousCell}, {E::featureTitle, E::humanCell}},
      {"every feature row",
       [](auto&, auto& d) {
         // The opposite of the row before: an alarmTime of 10 instead of -1 lets the video cell
         // in, and a level of 2 instead of 0 the frequency cell. The YX row below also has level 2
         // and still gets just the title and the wake-up cell.
         d.alarmLevel.set(2); d.triggerInterval.set(45); d.alarmVideoType.set(true); d.alarmTime.set(10);
         d.supportPeopleDetection.set(1); d.isSupportLowPower.set(true);
       },
       {E::ecoCard, E::continuousCell},
       {E::featureTitle, E::humanCell, E::frequencyCell, E::videoCell, E::peopleCell, E::autoCell}},
      {"YX only wakes up, whatever the switch",
       [](auto& s, auto& d) { d.isSupportLowPower.set(true); s.sys_setting_awaken.set(false); d.alarmLevel.set(2); },
       {E::ecoCard, E::continuousCell}, {E::featureTitle, E::autoCell}, "IPC", "YX0001"},
  };
  for (const Row& row : rows) {
    // A logic of its own for each row, not the registered one, so flags set by one row cannot
    // carry over into the next.
    auto logic = std::make_shared<AppDeviceWorkingModeLogic>();
    auto device = deviceOf(row.id, row.type);
    row.set(logic->state(), *device);
    // The lists are compared as vectors, so the order of the cards is checked along with their
    // presence.
    EXPECT_EQ(modeSection(logic->state(), *device), row.mode) << row.name;
    EXPECT_EQ(featureSection(logic->state(), *device), row.feature) << row.name;
  }
}

TEST_F(WorkingModePageTest, TheV2PageShowsItsCardsWithTheDevicesThresholds) {
  auto device = deviceOf("WMP2");
  // 0x19 has bits 0, 3 and 4 set, and three mode cards are expected below. The logic turns the
  // value into its V2 flags after show(), which is why the test waits for them.
  device->supportWorkModeV2 = 0x19;
  device->currWorkModeV2.set(2);
  // The thresholds mix missing and real values. This 0 must not be shown as 0 %: the power-saving
  // card is expected to say 20 % and 30 %. The 15 for AOV appears as it is, and the null
  // longModeThreshold still gives 85 % on the constant-power card.
  device->ecoToSleepBattery.set(0);
  device->aovToSleepBattery.set(15);
  device->longModeThreshold.set(std::nullopt);
  device->longToSleepBattery.set(10);
  device->batteryRate.set(90);
  device->isCharge.set(true);
  device->aovDuration.set(0);
  device->isSupportLowPower.set(true);
  device->isAutoWakeUp.set(true);
  device->supportWorkModePlanV2.set(1);
  show(device);
  // The support flag arrives through the event loop after show() has already built the sections.
  // The wait runs that loop for up to 2 s, and the rebuild after it draws the V2 cards from the
  // flags now set.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().supportWorkModeV2.value(); }, 2000));
  rebuild();
  EXPECT_EQ(shown(), (std::set<std::string>{"AllDayCell", "SleepCell", "SleepSmartCell", "ModePlanCell",
                                            "featurePowerTitle", "AutoCell"}));
  // Work mode 2 marks the AOV card; mode 3, set further down, marks the constant-power card
  // instead.
  EXPECT_TRUE(marked("AllDayCell"));
  EXPECT_FALSE(marked("SleepCell"));
  EXPECT_TRUE(textIn("SleepCell").contains(QStringLiteral("低于20%")) && textIn("SleepCell").contains(QStringLiteral("高于30%")));
  EXPECT_TRUE(textIn("AllDayCell").contains(QStringLiteral("低于15%")));
  EXPECT_TRUE(textIn("AllDayCell").contains(QStringLiteral("10s")));  // no interval read yet
  EXPECT_TRUE(textIn("SleepSmartCell").contains(QStringLiteral("高于85%")));
  // Automatic wake-up is on, which the row describes as costing more power; with it off, the last
  // test expects the recommended text.
  EXPECT_TRUE(textIn("AutoCell").contains(QStringLiteral("当前设置会消耗较多的电力")));
  (void)testsupport::grabWidgetPng(page_.get(), QStringLiteral("working-mode-v2-aov"));

  // Constant power: the sleep card joins while charged enough; below the threshold the
  // card is disabled and the sleep card goes.
  device->currWorkModeV2.set(3);
  rebuild();
  EXPECT_TRUE(shown().count("SleepModeV2Widget"));
  EXPECT_TRUE(marked("SleepSmartCell"));
  // The device is still charging and only the battery changes: 90 lies above the 85 % the card
  // names, 50 below it.
  device->batteryRate.set(50);
  rebuild();
  EXPECT_FALSE(shown().count("SleepModeV2Widget"));
  // The disabled look is a graphics effect on the card, so an effect that is not null means
  // disabled.
  EXPECT_FALSE(page_->findChild<QWidget*>(QStringLiteral("SleepSmartCell"))->graphicsEffect() == nullptr);
}

TEST_F(WorkingModePageTest, ThePlanCardNamesTheModeOutsideThePlans) {
  auto device = deviceOf("WMP3");
  device->supportWorkModePlan.set(1);
  // With the plans enabled the card also has its gear, looked for after the loop; the value 0 at
  // the end takes both the gear and the mark away.
  device->modeSwitchPlanEnable.set(1);
  show(device);
  struct Row {
    int64_t mode;
    std::optional<std::string> recordButton;
    const char* name;
  };
  // Codes 0 and 7 have no name of their own and fall back to the power-saving name. Code 3 is
  // named here with the record button at "1"; without it the name depends on the language, as
  // checked below. Each row sets the button, so the "1" does not reach the rows after it.
  for (const Row& row : {Row{1, std::nullopt, "省电模式"}, Row{2, std::nullopt, "AOV模式"}, Row{3, "1", "持续工作模式"},
                         Row{4, std::nullopt, "超级省电模式"}, Row{5, std::nullopt, "持续工作模式"},
                         Row{0, std::nullopt, "省电模式"}, Row{7, std::nullopt, "省电模式"}}) {
    device->outPlanMode.set(row.mode);
    device->startOrStopRecordStatus.set(row.recordButton);
    rebuild();
    auto* line = page_->findChild<QLabel*>(QStringLiteral("outPlanModeText"));
    // Must be an assertion that ends the test, as the next line reads the label's text.
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->text().contains(QString::fromUtf8(row.name))) << row.mode << line->text().toStdString();
  }
  device->startOrStopRecordStatus.set(std::nullopt);
  device->outPlanMode.set(3);
  // Code 3 again, now without a record button: the language passed in decides between two
  // different modes' names. The function is called directly, so no rebuild is needed.
  EXPECT_EQ(outPlanModeName(*device, "zh"), QStringLiteral("常电模式"));
  EXPECT_EQ(outPlanModeName(*device, "en"), QStringLiteral("智能睡眠模式"));
  EXPECT_TRUE(page_->findChild<QWidget*>(QStringLiteral("modePlanGear")));
  device->modeSwitchPlanEnable.set(0);
  rebuild();
  EXPECT_FALSE(page_->findChild<QWidget*>(QStringLiteral("modePlanGear")));
  EXPECT_FALSE(marked("ModePlanCell"));
}

TEST_F(WorkingModePageTest, ALegacyDeviceMarksItsLowPowerMode) {
  auto device = deviceOf("WMP5");
  // 0x0F sets the four low bits, which gives the power-saving, smart, continuous and deep cells.
  // The AOV card comes from aovModeEnable having a value, even 0, and the plan card from plan
  // support still being null beside it.
  device->supportNewLowPower.set(0x0F);
  device->aovModeEnable.set(0);
  device->lowMode.set(model::LowMode::low);
  device->aovLpcThreshold.set(5);
  show(device);
  EXPECT_EQ(shown(), (std::set<std::string>{"SleepCell", "AllDayCell", "SleepSmartCell", "SleepContinuCell",
                                            "SleepDeepCell", "ModePlanCell", "featurePowerTitle"}));
  EXPECT_TRUE(marked("SleepCell"));
  // The threshold of 5 is the upper figure, and the lower one is expected at 0.
  EXPECT_TRUE(textIn("AllDayCell").contains(QStringLiteral("高于5%")) && textIn("AllDayCell").contains(QStringLiteral("低于0%")));
  (void)testsupport::grabWidgetPng(page_.get(), QStringLiteral("working-mode-legacy"));

  // Smart sleep on: only its cell is marked; AOV on: none of the legacy cells, the AOV
  // card with its interval row (5 s until the device says otherwise).
  device->smartElectricitySleepSwitch.set(true);
  // lowMode is still low here, so this shows that the smart sleep switch takes precedence over it
  // for the mark.
  rebuild();
  EXPECT_FALSE(marked("SleepCell"));
  EXPECT_TRUE(marked("SleepSmartCell"));
  device->smartElectricitySleepSwitch.set(false);
  device->aovModeEnable.set(1);
  // The same 0 means 10 s on the V2 page above and 5 s here, so the fallback interval depends on
  // the kind of page.
  device->aovDuration.set(0);
  rebuild();
  EXPECT_FALSE(marked("SleepCell"));
  EXPECT_TRUE(marked("AllDayCell"));
  EXPECT_TRUE(textIn("AllDayCell").contains(QStringLiteral("5s")));
  // The firmware that loses the legacy plan card in the layout table also loses the battery
  // percentages on the AOV card.
  device->currentSystemVer.set("63.27.405.2");
  rebuild();
  EXPECT_FALSE(textIn("AllDayCell").contains(QStringLiteral("%")));
}

TEST_F(WorkingModePageTest, TheFrequencyRowExpandsIntoItsChoices) {
  auto device = deviceOf("WMP6");
  device->alarmLevel.set(2);
  device->supportSleepCheckInterval.set(1);
  // 0 is a real choice, the most frequent check, and so comes with the text about higher power
  // use.
  device->sleepCheckDuration.set(0);
  show(device);
  ASSERT_TRUE(shown().count("FrequencyCell"));
  EXPECT_TRUE(textIn("FrequencyCell").contains(QStringLiteral("频繁")));
  EXPECT_TRUE(textIn("FrequencyCell").contains(QStringLiteral("当前设置会消耗较多的电力")));
  // findChild() also finds hidden widgets, so this proves that the choices do not exist before the
  // row is expanded.
  EXPECT_FALSE(page_->findChild<QWidget*>(QStringLiteral("FrequencyCellChoice0")));
  // Calls the logic's click handler instead of sending a mouse event. It changes the state, and
  // the rebuild then creates the choices.
  core::Locator::global().find<AppDeviceWorkingModeLogic>().frequency().clickMotionCellFrequency();
  rebuild();
  ASSERT_TRUE(page_->findChild<QWidget*>(QStringLiteral("FrequencyCellChoice2")));
  EXPECT_TRUE(textIn("FrequencyCellChoice0").contains(QStringLiteral("◉")));  // 0 s is "频繁"
  EXPECT_TRUE(textIn("FrequencyCellChoice1").contains(QStringLiteral("间隔15S")));
  (void)testsupport::grabWidgetPng(page_.get(), QStringLiteral("working-mode-frequency-expanded"));
}

TEST_F(WorkingModePageTest, TheNvrShowsOnlyItsAdaptiveCard) {
  auto device = deviceOf("WMN1", "NVR");
  device->supportLowAutoMode.set(true);
  show(device);
  EXPECT_EQ(shown(), (std::set<std::string>{"adaptiveModeCard", "featurePowerTitle"}));
  EXPECT_TRUE(marked("adaptiveModeCard"));
  (void)testsupport::grabWidgetPng(page_.get(), QStringLiteral("working-mode-nvr-adaptive"));
}

TEST_F(WorkingModePageTest, TheStayAndWakeUpRowsSayWhatTheyCost) {
  auto device = deviceOf("WMP4");
  device->modelType.set("ZLM7");
  device->isSupportLowPower.set(true);
  struct Row {
    std::optional<int64_t> level;
    const char* name;
    bool recommended;
  };
  // The null row checks just the name function: it leaves the loop body before show(), with level
  // 1 on the device for the checks after the loop.
  for (const Row& row : {Row{2, "有人经过", true}, Row{3, "立即通知", false}, Row{std::nullopt, "", true}}) {
    EXPECT_EQ(stayLevelName(row.level), QString::fromUtf8(row.name));
    device->alarmLevel.set(row.level.value_or(1));
    if (!row.level) continue;
    show(device);
    EXPECT_EQ(textIn("StayCell").contains(QStringLiteral("使用了推荐的设置")), row.recommended);
  }
  // Null means the switch's value is not known yet, so the row shows a busy sign in place of the
  // switch; false is a known value and brings the row's text back.
  device->isAutoWakeUp.set(std::nullopt);
  rebuild();
  EXPECT_TRUE(page_->findChild<QWidget*>(QStringLiteral("autoWakeBusy")));
  EXPECT_FALSE(page_->findChild<QWidget*>(QStringLiteral("autoWakeSwitch")));
  device->isAutoWakeUp.set(false);
  rebuild();
  EXPECT_TRUE(textIn("AutoCell").contains(QStringLiteral("使用了推荐的设置")));
}

}  // namespace
}  // namespace pages::working_mode_page_test
