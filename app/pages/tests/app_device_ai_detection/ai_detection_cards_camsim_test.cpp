// The detail pane of the AI detection tab against camsim: the cards of one kind (stay
// time, off-post, package, fire, e-bike) write the whole rule with the value the control
// gives, the V2 area summary opens the area editor, the alarm card's broadcast row opens
// the voice dialog, and the header offers the introductions of the V2 kinds.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <map>

#include "ai_camsim_fixture.h"
#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/ai_detect_model.h"
#include "pages/app_device_ai_detection/ai_detection_intro.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_page.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_editor_dialog.h"
#include "pages/app_device_ai_detection/broadcast/broadcast_voice_dialog.h"
#include "widget_grab.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::ai_detection_cards_camsim_test {
namespace {

using ai_camsim::snackText;

constexpr const char* kRegion = R"([{"point": [{"x": 0.2, "y": 0.2}, {"x": 0.4, "y": 0.2}, {"x": 0.4, "y": 0.4}]}])";

class AiDetectionCardsTest : public ai_camsim::AiCamsimFixture {
 protected:
  static void SetUpTestSuite() {
    // DCLG: legacy rules of one kind each (person stay at the upper bound, off-post
    // without a leave time, package with its stay event, an e-bike rule without a
    // vehicle type, fire). DCRF: the same package rule, every write refused. DCVT:
    // V2 human, package and area with voice types.
    const nlohmann::json region = nlohmann::json::parse(kRegion);
    nlohmann::json rules{
        {"1", {{"enable", 1}, {"staytime", 3600}, {"sensitive", 1}, {"areaframe", 1}, {"region", region}}},
        {"4", {{"enable", 1}, {"sumperson", 1}, {"sensitive", 1}, {"areaframe", 1}, {"region", region}}},
        {"6", {{"sensitive", 1}, {"areaframe", 0}, {"region", region}, {"appear", {{"appearEnable", 0}}},
               {"disappear", {{"disappearEnable", 1}}}, {"stay", {{"stayEnable", 1}, {"stayTime", 300}}}}},
        {"9", {{"enable", 1}, {"sensitive", 1}}},
        {"7", {{"sensitive", 1}, {"firePlace", 0}, {"fire", {{"fireEnable", 1}}}, {"smoke", {{"smokeEnable", 0}}}}}};
    startCameras(nlohmann::json::array({
        {{"id", "DCLG"}, {"password", "pw"}, {"status", {{"support_mode_AiDetect", "1"}}},
         {"families", {{"trans_cmd_string.cgi", {{"ai_rules", rules}}}}}},
        {{"id", "DCRF"}, {"password", "pw"}, {"status", {{"support_mode_AiDetect", "1"}}},
         {"families", {{"trans_cmd_string.cgi", {{"ai_rules", rules}, {"ai_rules_refuse", "6"}}}}}},
        {{"id", "DCVT"}, {"password", "pw"}, {"status", {{"support_mode_AiDetect", "1"}, {"support_voiceTypedef", "1"}}},
         {"families", {{"trans_cmd_string.cgi",
                        {{"detect", {{"ai_v2", 1}, {"ai_v2_switches", "human_detect,package_detect,area_intrusion_detection"}}},
                         {"voices", {{"1", {{"switch", "1"}, {"filename", "Welcome.wav"}}}}}}}}}},
    }));
  }

  void SetUp() override {
    AiCamsimFixture::SetUp();
    logic_ = std::make_shared<AppDeviceAiDetectionLogic>();
    locator_->put<AppDeviceAiDetectionLogic>(logic_);
    logic_->onInit();
  }
  void TearDown() override {
    page_.reset();
    logic_->onClose();
    logic_.reset();
    AiCamsimFixture::TearDown();
  }

  // Selects the camera (with the legacy support flags its status would give) and waits
  // for the tab's load; then the page shows `entry`.
  model::ModelPtr open(const std::string& id, const std::string& entry) {
    model::ModelPtr device = camera(id);
    if (!device) return nullptr;
    device->isSupportPersonStay.set(id == "DCLG");
    device->isSupportOffPostMonitor.set(id == "DCLG");
    device->isSupportPackageDetect.set(id != "DCVT");
    device->isSupportElectricBicycleDetect.set(id == "DCLG");
    device->isSupportFireSmokeDetect.set(id == "DCLG");
    if (id == "DCVT") device->supportVoiceTypedef.set(1);
    manage_->state.deviceModel.set(std::make_shared<model::DeviceDesktop>(device));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !logic_->state().aiLoading.value() && !logic_->state().detectionItems.value().empty(); },
                                15000));
    if (!page_) {
      page_ = std::make_unique<AppDeviceAiDetectionPage>();
      page_->resize(1200, 820);
      page_->build();
      page_->show();
    }
    show(entry);
    return device;
  }
  void show(const std::string& entry) {
    for (const auto& item : logic_->state().detectionItems.value())
      if (item.id == entry) logic_->selectDetection(item);
    EXPECT_EQ(logic_->state().selectedDetectionId.value(), std::optional<std::string>(entry));
    page_->rebuildNow();
  }
  template <typename W = QWidget>
  W* find(const char* name) {
    return page_->findChild<W*>(QString::fromLatin1(name));
  }
  // The card's widget named `name` inside the card named `card`.
  template <typename W = QWidget>
  W* inCard(const char* card, const char* name) {
    QWidget* holder = find(card);
    return holder ? holder->findChild<W*>(QString::fromLatin1(name)) : nullptr;
  }
  // The rule camsim keeps for the type (a write's AiCfg), as JSON.
  nlohmann::json keptRule(const std::string& id, int type) {
    const nlohmann::json values = keptValues(id);
    const std::string key = "ai/" + std::to_string(type);
    if (!values.contains(key)) return nullptr;
    const nlohmann::json& rule = values.at(key);
    return rule.is_string() ? nlohmann::json::parse(rule.get<std::string>(), nullptr, false) : rule;
  }
  bool settled() {
    return QTest::qWaitFor([&] { return !logic_->state().detailSaving.value(); }, 10000);
  }
  void grab(const char* name) {
    QTest::qWait(50);
    EXPECT_FALSE(testsupport::grabWidgetPng(page_.get(), QString::fromLatin1(name)).isEmpty());
  }

  std::shared_ptr<AppDeviceAiDetectionLogic> logic_;
  std::unique_ptr<AppDeviceAiDetectionPage> page_;
};

TEST_F(AiDetectionCardsTest, StayAndLeaveTimesStepWithinTheirBoundsAndSendTheWholeRule) {
  auto device = open("DCLG", "person_stay");
  ASSERT_TRUE(device);
  // At 3600 the increase is disabled; a decrease sends 3570 with the rule's region.
  ASSERT_TRUE(find("aiStayTimeCard"));
  EXPECT_EQ(inCard<QLabel>("aiStayTimeCard", "aiStepValue")->text(), QStringLiteral("3600秒"));
  EXPECT_FALSE(inCard<QPushButton>("aiStayTimeCard", "aiStepUp")->isEnabled());
  EXPECT_TRUE(find("aiPlanCard"));
  EXPECT_TRUE(find("aiSensitivityCard"));
  grab("ai-detection-person-stay-card");
  camsim_->markLog();
  inCard<QPushButton>("aiStayTimeCard", "aiStepDown")->click();
  ASSERT_TRUE(settled());
  EXPECT_EQ(device->personStayModel.value()->staytime.value(), 3570);
  nlohmann::json kept = keptRule("DCLG", 1);
  EXPECT_EQ(kept.value("staytime", 0), 3570) << kept.dump();
  EXPECT_TRUE(kept.contains("region")) << kept.dump();
  EXPECT_EQ(snackText(), QStringLiteral("设置成功"));

  // Off-post: no leave time read shows 100 and one press sends 130; the selected
  // persons segment sends nothing.
  show("off_post");
  ASSERT_TRUE(find("aiOffPostCard"));
  EXPECT_EQ(inCard<QLabel>("aiOffPostCard", "aiStepValue")->text(), QStringLiteral("100秒"));
  camsim_->markLog();
  inCard<QPushButton>("aiOffPostCard", "aiSegment_1")->click();
  QTest::qWait(200);
  EXPECT_TRUE(commandsWith("DCLG", {"cmd=2400&command=0&"}).empty());
  inCard<QPushButton>("aiOffPostCard", "aiStepUp")->click();
  ASSERT_TRUE(settled());
  kept = keptRule("DCLG", 4);
  EXPECT_EQ(kept.value("leavetime", 0), 130) << kept.dump();
  EXPECT_EQ(kept.value("sumperson", 0), 1) << kept.dump();

  // Seconds outside 30..3600 from another caller: refused before anything goes out.
  core::Snack::hide();
  camsim_->markLog();
  ASSERT_TRUE(await(logic_->options().setPersonStayTime(3630)));
  EXPECT_EQ(snackText(), QStringLiteral("可设置30~3600秒"));
  EXPECT_TRUE(commandsWith("DCLG", {"cmd=2400&command=0&"}).empty());

  // An e-bike rule without a vehicle type shows no vehicle-type card and sends nothing.
  show("electric_bicycle");
  EXPECT_FALSE(find("aiElectricBicycleCard"));
  EXPECT_FALSE(find("aiAreaSummaryCard"));
  ASSERT_TRUE(await(logic_->options().setElectricVehicleType(1)));
  EXPECT_TRUE(commandsWith("DCLG", {"cmd=2400&command=0&"}).empty());
}

TEST_F(AiDetectionCardsTest, ThePackageStayStepperFollowsItsEventAndComesBackOnARefusal) {
  auto device = open("DCRF", "package_detect");
  ASSERT_TRUE(device);
  ASSERT_TRUE(find("aiPackageCard"));
  EXPECT_TRUE(find("aiPackageStayTime"));
  auto* stay = inCard<QWidget>("aiPackageCard", "aiPackageEvent_2");
  ASSERT_TRUE(stay);
  camsim_->markLog();
  stay->findChild<QCheckBox*>("aiRowSwitch")->click();
  page_->rebuildNow();  // before the camera's answer
  EXPECT_FALSE(find("aiPackageStayTime"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(commandsWith("DCRF", {"cmd=2400&command=0&AiType=6&"}).size(), 1u);
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  page_->rebuildNow();
  EXPECT_TRUE(find("aiPackageStayTime"));
  EXPECT_EQ(device->packageDetectModel.value()->stayEnable.value(), 1);
  EXPECT_EQ(device->packageDetectModel.value()->disappearEnable.value(), 1);
}

TEST_F(AiDetectionCardsTest, TheFireCardSetsThePlaceAndAsksBeforeFireGoesOn) {
  auto device = open("DCLG", "fire_smoke_detect");
  ASSERT_TRUE(device);
  ASSERT_TRUE(find("aiFireSmokeCard"));
  EXPECT_FALSE(find("aiAreaSummaryCard"));
  EXPECT_TRUE(inCard<QWidget>("aiFireSmokeCard", "aiFireRow")->findChild<QCheckBox*>("aiRowSwitch")->isChecked());
  EXPECT_FALSE(inCard<QWidget>("aiFireSmokeCard", "aiSmokeRow")->findChild<QCheckBox*>("aiRowSwitch")->isChecked());
  grab("ai-detection-fire-card");
  inCard<QPushButton>("aiFireSmokeCard", "aiSegment_1")->click();
  ASSERT_TRUE(settled());
  nlohmann::json kept = keptRule("DCLG", 7);
  EXPECT_EQ(kept.value("firePlace", -1), 1) << kept.dump();
  EXPECT_EQ(device->fireSmokeDetectModel.value()->firePlace.value(), 1);
}

TEST_F(AiDetectionCardsTest, TheV2PanesOpenTheAreaEditorTheVoiceDialogAndTheIntroductions) {
  auto device = open("DCVT", "v2_human");
  ASSERT_TRUE(device);
  // V2 human: sensitivity, options, then the alarm card with the broadcast row; no
  // introduction in the header.
  ASSERT_TRUE(find("aiSensitivityCard"));
  ASSERT_TRUE(find("aiAlarmLinkageCard"));
  EXPECT_FALSE(find("aiIntroButton"));
  auto* row = inCard<QWidget>("aiAlarmLinkageCard", "aiBroadcastRow");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->findChild<QLabel*>("aiBroadcastName")->text(), QStringLiteral("Welcome.wav"));
  grab("ai-detection-v2-human");
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
  BroadcastVoiceDialog* voices = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<BroadcastVoiceDialog*>(top); dialog && dialog->isVisible()) voices = dialog;
    return voices != nullptr && !voices->loading();
  }, 10000));
  QTest::qWait(50);
  EXPECT_FALSE(testsupport::grabWidgetPng(voices, QStringLiteral("ai-detection-broadcast-dialog")).isEmpty());
  voices->reject();
  QTest::qWait(50);

  // V2 package: the summary reads ": 1" and its button opens the editor.
  show("v2_package");
  auto* count = inCard<QLabel>("aiV2AreaSummaryCard", "aiV2AreaCount");
  ASSERT_TRUE(count);
  EXPECT_TRUE(count->text().endsWith(QStringLiteral(": 1"))) << count->text().toStdString();
  EXPECT_TRUE(find("aiIntroButton"));
  EXPECT_FALSE(find("aiAlarmLinkageCard"));
  inCard<QPushButton>("aiV2AreaSummaryCard", "aiDrawV2Area")->click();
  V2AreaEditorDialog* editor = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<V2AreaEditorDialog*>(top); dialog && dialog->isVisible()) editor = dialog;
    return editor != nullptr;
  }, 10000));
  editor->reject();
  QTest::qWait(50);

  // V2 area: targets, summary, alarm card; the header's button opens its introduction.
  show("v2_area");
  EXPECT_TRUE(find("aiTargetCard"));
  EXPECT_TRUE(find("aiV2AreaSummaryCard"));
  EXPECT_TRUE(find("aiAlarmLinkageCard"));
  find<QToolButton>("aiIntroButton")->click();
  QDialog* intro = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == QStringLiteral("aiIntroDialog") && top->isVisible()) intro = qobject_cast<QDialog*>(top);
    return intro != nullptr;
  }, 5000));
  intro->findChild<QPushButton*>("aiIntroConfirm")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !intro->isVisible(); }, 2000));
}

TEST(AiDetectionIntro, ThePackageHasATextSceneAndSixNotesTheOthersTwoPictureScenes) {
  struct Case {
    DesktopAiDetectionKind kind;
    int pictureScenes;
    int textScenes;
    int notes;
    size_t features;
    const char* shot;
  };
  for (const Case& c : {Case{DesktopAiDetectionKind::v2Package, 0, 1, 6, 6, "package"},
                        Case{DesktopAiDetectionKind::v2Vehicle, 2, 0, 0, 4, "vehicle"}, Case{DesktopAiDetectionKind::v2Pet, 2, 0, 0, 4, "pet"},
                        Case{DesktopAiDetectionKind::v2Area, 2, 0, 0, 3, "area"}}) {
    DesktopAiDetectionItem item{"entry", c.kind, std::nullopt, "车辆检测", "车辆检测", AiDetectionIcon::package};
    std::unique_ptr<QDialog> dialog(ai_detection_intro::buildDetectionIntroDialog(item, nullptr));
    EXPECT_EQ(dialog->findChildren<QWidget*>("aiIntroScene").size(), c.pictureScenes) << int(c.kind);
    EXPECT_EQ(dialog->findChildren<QWidget*>("aiIntroSceneText").size(), c.textScenes) << int(c.kind);
    EXPECT_EQ(dialog->findChildren<QWidget*>("aiIntroNote").size(), c.notes) << int(c.kind);
    EXPECT_EQ(dialog->findChild<QWidget*>("aiIntroNotesHeading") != nullptr, c.notes > 0) << int(c.kind);
    EXPECT_EQ(ai_detection_intro::_introDataForItem(item).features.size(), c.features) << int(c.kind);
    // The hero strip is only placed when its picture loads.
    EXPECT_TRUE(dialog->findChild<QLabel*>("aiIntroHero")) << int(c.kind);
    dialog->show();
    QTest::qWait(50);
    EXPECT_FALSE(testsupport::grabWidgetPng(dialog.get(), QStringLiteral("ai-detection-%1-intro").arg(c.shot)).isEmpty());
    // The whole scrolling content, below the fold included.
    auto* scroll = dialog->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll && scroll->widget());
    EXPECT_FALSE(
        testsupport::grabWidgetPng(scroll->widget(), QStringLiteral("ai-detection-%1-intro-content").arg(c.shot)).isEmpty());
  }
}

// Every picture the introductions name (the V2 human's included) is packaged and loads at
// twice the size the dialog lays it out at, so none of them falls back to its stand-in.
TEST(AiDetectionIntro, EveryNamedPictureLoadsAtTwiceItsLaidOutSize) {
  const QSize feature(60, 60), hero(240, 44), notification(674, 316), scene(700, 400), note(224, 144);
  std::map<QString, QSize> expected;
  for (DesktopAiDetectionKind kind : {DesktopAiDetectionKind::v2Vehicle, DesktopAiDetectionKind::v2Pet, DesktopAiDetectionKind::v2Package,
                                      DesktopAiDetectionKind::v2Area, DesktopAiDetectionKind::v2Human}) {
    const DesktopAiDetectionItem item{"entry", kind, std::nullopt, "title", "description", AiDetectionIcon::package};
    const ai_detection_intro::AiDetectionIntroData data = ai_detection_intro::_introDataForItem(item);
    for (const auto& f : data.features) expected[f.asset] = feature;
    for (const auto& s : data.scenes)
      if (!s.asset.isEmpty()) expected[s.asset] = scene;
    for (const auto& n : data.notes) expected[n.asset] = note;
    expected[data.heroAsset] = hero;
    expected[data.notificationAsset] = notification;
  }
  for (const auto& [asset, size] : expected) {
    const QPixmap picture = widgets::assetPixmap(asset.toStdString());
    ASSERT_FALSE(picture.isNull()) << asset.toStdString();
    EXPECT_EQ(picture.size(), size) << asset.toStdString();
  }
  // The shapes the dialog gives them: the notification at 337:158, a scene at 1.75.
  EXPECT_DOUBLE_EQ(double(notification.width()) / notification.height(), 337.0 / 158.0);
  EXPECT_DOUBLE_EQ(double(scene.width()) / scene.height(), 1.75);
}

}  // namespace
}  // namespace pages::ai_detection_cards_camsim_test
