#include "pages/app_device_ai_detection/app_device_ai_detection_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "core/language_follower.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/ai_detection_cards.h"
#include "pages/app_device_ai_detection/ai_detection_intro.h"
#include "pages/app_device_ai_detection/ai_detection_rows.h"
#include "pages/app_device_ai_detection/ai_detection_views.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/layout_items.h"
#include "core/coro.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using namespace ai_detection_views;

AppDeviceAiDetectionPage::AppDeviceAiDetectionPage(QWidget* parent)
    : GetPageView(parent), rebuild_(new CoalescedCall(this, [this] { rebuildNow(); })) {
  setObjectName(QStringLiteral("deviceAiDetectionPage"));
  can_back_ = true;
  can_blank_ = true;
  // A kept tab page: its rows are built again in the new language (outside Qt's pass).
  core::rebuildAfterLanguageChange(this, [this] { rebuildNow(); });
  widgets::followTheme(this);
}

QWidget* AppDeviceAiDetectionPage::buildLayout() {
  body_ = new QWidget;
  body_->setObjectName(QStringLiteral("deviceAiDetectionBody"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(16, 12, 16, 12);
  AppDeviceAiDetectionState& state = controller().state();
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  state_.push_back(state.deviceModel.listen([this](const auto&) {
    followDevice();
    scheduleRebuild();
  }));
  state_.push_back(state.aiLoading.listen(changed));
  state_.push_back(state.vehicleSwitchLoading.listen(changed));
  state_.push_back(state.vehicleSensitivitySaving.listen(changed));
  state_.push_back(state.detectionItems.listen(changed));
  state_.push_back(state.selectedDetectionId.listen(changed));
  state_.push_back(state.savingDetectionIds.listen(changed));
  state_.push_back(state.detailSaving.listen(changed));
  state_.push_back(state.v2BroadcastContentNames.listen(changed));
  for (core::Rx<bool>* chip : {&state.isTargetPersonSelected, &state.isTargetCarSelected, &state.isTargetPetSelected})
    state_.push_back(chip->listen(changed));
  followDevice();
  rebuildNow();
  return body_;
}

// The device values the list shows: the switches, the rules and the plans.
void AppDeviceAiDetectionPage::followDevice() {
  device_.clear();
  const std::shared_ptr<model::DeviceModel> device = controller().currentDevice();
  if (!device) return;
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  model::DeviceModel& d = *device;
  for (auto* flag : {&d.aiDetectionHumanEnable, &d.aiDetectionCarEnable, &d.aiDetectionPetEnable,
                     &d.aiDetectionPackageEnable, &d.aiDetectionAreaEnable})
    device_.push_back(flag->listen(changed));
  device_.push_back(d.birdDetectEnbale.listen(changed));
  device_.push_back(d.fireSmokeType.listen(changed));
  device_.push_back(d.areaIntrusionModel.listen(changed));
  device_.push_back(d.personStayModel.listen(changed));
  device_.push_back(d.illegalParkingModel.listen(changed));
  device_.push_back(d.crossBorderModel.listen(changed));
  device_.push_back(d.offPostMonitorModel.listen(changed));
  device_.push_back(d.carRetrogradeModel.listen(changed));
  device_.push_back(d.packageDetectModel.listen(changed));
  device_.push_back(d.fireSmokeDetectModel.listen(changed));
  device_.push_back(d.electricBicycleDetectModel.listen(changed));
  for (auto* plans : {&d.actionPlansAreaIntrusion, &d.actionPlansPersonStay, &d.actionPlansIllegalParking,
                      &d.actionPlansCrossBorder, &d.actionPlansOffPostMonitor, &d.actionPlansCarRetrograde,
                      &d.actionPlansPackageDetect, &d.actionFirePlans, &d.actionPlansElectricBicycle})
    device_.push_back(plans->listen(changed));
  for (auto* flag : {&d.hasAreaIntrusionPlan, &d.hasPersonStayPlan, &d.hasIllegalParkingPlan, &d.hasCrossBorderPlan,
                     &d.hasOffPostMonitorPlan, &d.hasCarRetrogradePlan, &d.hasPackageDetectPlan,
                     &d.hasElectricBicyclePlan})
    device_.push_back(flag->listen(changed));
  device_.push_back(d.has_fire_plan.listen(changed));
  device_.push_back(d.aiV2HumanModel.listen(changed));
  device_.push_back(d.areaNearbyModel.listen(changed));
}

void AppDeviceAiDetectionPage::scheduleRebuild() { rebuild_->schedule(); }

void AppDeviceAiDetectionPage::rebuildNow() {
  rebuild_->cancel();
  if (!body_) return;
  clearLayoutItems(body_->layout());
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  AppDeviceAiDetectionLogic& logic = controller();
  const AppDeviceAiDetectionState& state = logic.state();
  const auto& items = state.detectionItems.value();
  if (state.aiLoading.value() && items.empty()) {
    column->addWidget(_buildLoading());
    column->addStretch(1);
    return;
  }
  if (!logic.currentDevice() || items.empty()) {
    column->addWidget(_buildEmpty());
    column->addStretch(1);
    return;
  }
  std::optional<DesktopAiDetectionItem> shown = logic.selectedItem();
  if (!shown) shown = items.front();
  // One widget holds the panes, so the next rebuild removes all of it at once.
  auto* panes = new QWidget;
  panes->setObjectName(QStringLiteral("aiDetectionPanes"));
  auto* row = new QHBoxLayout(panes);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kPaneGap);
  row->addWidget(_buildDetectionList(logic, shown));
  row->addWidget(_buildDetailPanel(*shown), 1);
  column->addWidget(panes, 1);
}

// The detail pane: its header (icon, title with the introduction button of the V2 kinds
// that have one, description, the switch), a divider, and the cards scrolling under it.
QWidget* AppDeviceAiDetectionPage::_buildDetailPanel(const DesktopAiDetectionItem& item) {
  AppDeviceAiDetectionLogic& logic = controller();
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("aiDetailPanel"));
  pane->setAttribute(Qt::WA_StyledBackground);
  pane->setStyleSheet(QStringLiteral("QWidget#aiDetailPanel { border: 1px solid %1; border-radius: 10px; }")
                          .arg(ai_detection_views::dividerColour()));
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(12, 10, 12, 10);
  auto* header = new QHBoxLayout;
  header->addWidget(_buildIconBox(item.icon, true));
  auto* texts = new QVBoxLayout;
  auto* titleLine = new QHBoxLayout;
  auto* title = new QLabel;
  title->setObjectName(QStringLiteral("aiDetailTitle"));
  title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15pt;"));
  const QString fullTitle = shell::trKey(item.title);
  title->setText(title->fontMetrics().elidedText(fullTitle, Qt::ElideRight, 360));
  title->setToolTip(fullTitle);
  titleLine->addWidget(title);
  if (ai_detection_intro::offersIntroduction(item)) {
    auto* info = new QToolButton;
    info->setObjectName(QStringLiteral("aiIntroButton"));
    info->setText(QStringLiteral("\u24D8"));
    info->setToolTip(shell::trKey("功能介绍"));
    info->setAutoRaise(true);
    QObject::connect(info, &QToolButton::clicked, info, [item] { ai_detection_intro::_showDetectionIntroDialog(item); });
    titleLine->addWidget(info);
  }
  titleLine->addStretch(1);
  texts->addLayout(titleLine);
  auto* description = new QLabel(shell::trKey(item.description));
  description->setObjectName(QStringLiteral("aiDetailDescription"));
  description->setWordWrap(true);
  description->setMaximumHeight(2 * description->fontMetrics().lineSpacing() + 2);
  description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  description->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  texts->addWidget(description);
  header->addLayout(texts, 1);
  header->addWidget(_buildEnableSwitch(logic, item, QStringLiteral("aiDetailSwitch")));
  column->addLayout(header);
  auto* rule = new QFrame;
  rule->setFixedHeight(1);
  rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ai_detection_views::dividerColour()));
  column->addWidget(rule);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* cards = new QWidget;
  auto* rows = new QVBoxLayout(cards);
  rows->setContentsMargins(0, 8, 0, 0);
  rows->setSpacing(12);
  for (QWidget* card : _buildDetailContent(item)) rows->addWidget(card);
  rows->addStretch(1);
  scroll->setWidget(cards);
  scroll->viewport()->setAutoFillBackground(false);
  cards->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  return pane;
}

// The cards of the entry, top to bottom.
std::vector<QWidget*> AppDeviceAiDetectionPage::_buildDetailContent(const DesktopAiDetectionItem& item) {
  using namespace ai_detection_rows;
  using namespace ai_detection_cards;
  AppDeviceAiDetectionLogic& logic = controller();
  AiDetectionTargets& targets = logic.targets();
  std::vector<QWidget*> cards;
  const AppDeviceAiDetectionState& state = logic.state();
  const auto targetCard = [&](std::function<void(int)> flip) {
    auto* chips = new QWidget;
    auto* line = new QHBoxLayout(chips);
    line->setContentsMargins(0, 4, 0, 0);
    const std::array<std::pair<const char*, bool>, 3> shown{{{shell::trNoop("人形侦测"), state.isTargetPersonSelected.value()},
                                                              {shell::trNoop("车辆"), state.isTargetCarSelected.value()},
                                                              {shell::trNoop("宠物"), state.isTargetPetSelected.value()}}};
    for (int i = 0; i < 3; ++i) line->addWidget(_buildCheckChip(shell::trKey(shown[i].first), shown[i].second, [flip, i] { flip(i); }));
    line->addStretch(1);
    QWidget* card = _buildSettingCard(shell::trKey("侦测目标"), chips);
    card->setObjectName(QStringLiteral("aiTargetCard"));
    return card;
  };
  // Only the tapped target, inverted; the others keep their chips.
  const auto inverted = [&state](int which, int i) -> std::optional<bool> {
    if (which != i) return std::nullopt;
    const core::Rx<bool>* chips[] = {&state.isTargetPersonSelected, &state.isTargetCarSelected, &state.isTargetPetSelected};
    return !chips[i]->value();
  };
  const auto add = [&cards](QWidget* card) {
    if (card) cards.push_back(card);
  };
  using Kind = DesktopAiDetectionKind;
  const bool v2Sensitivity = item.kind == Kind::v2Human || item.kind == Kind::v2Vehicle || item.kind == Kind::v2Pet ||
                             item.kind == Kind::v2Package;
  if (v2Sensitivity) add(_buildSensitivityCard(logic, item));
  if (item.kind == DesktopAiDetectionKind::v2Human) {
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_buildSwitchRow(shell::trKey("人形框定"), shell::trKey("在实时视屏里自动框出人形"),
                                      targets.isV2HumanFrameEnabled(), [&targets](bool on) {
                                        core::launch(targets.setV2HumanFrameEnabled(on), "V2 human framing");
                                      }));
    column->addWidget(_buildSwitchRow(shell::trKey("人形追踪"), shell::trKey("追踪时镜头跟随人形拍摄"),
                                      targets.isV2HumanTrackEnabled(), [&targets](bool on) {
                                        core::launch(targets.setV2HumanTrackEnabled(on), "V2 human tracking");
                                      }));
    cards.push_back(_buildSettingCard(shell::trKey("人形检测"), rows));
    cards.back()->setObjectName(QStringLiteral("aiV2HumanCard"));
    add(_buildV2AlarmLinkageCard(logic, item));
  }
  if (item.kind == Kind::v2Package) add(_buildV2AreaSummaryCard(logic, item));
  if (item.kind == Kind::v2Area) {
    cards.push_back(targetCard([&targets, inverted](int i) {
      core::launch(targets.setV2AreaTargetType(inverted(0, i), inverted(1, i), inverted(2, i)), "V2 area targets");
    }));
    add(_buildV2AreaSummaryCard(logic, item));
    add(_buildV2AlarmLinkageCard(logic, item));
  }
  if (item.kind == Kind::smokeSensor) add(_buildSmokeSensorDetail(logic));
  if (item.kind != Kind::legacy) return cards;
  if (!item.aiType) {
    cards.push_back(_buildEmpty());
    return cards;
  }
  const model::AiType type = *item.aiType;
  if (type == model::AiType::birdDetect) {
    cards.push_back(_buildInfoCard(shell::trKey("智能服务"), shell::trKey("开启后，视频将分析出画面内容")));
    return cards;
  }
  add(_buildSensitivityCard(logic, item));
  if (type == model::AiType::areaIntrusion || type == model::AiType::crossBorder) {
    cards.push_back(targetCard([&targets, inverted, type](int i) {
      core::launch(targets.setTargetType(type, inverted(0, i), inverted(1, i), inverted(2, i)), "AI rule targets");
    }));
  }
  if (AiDetectionTargets::supportsTargetFrame(type)) {
    QWidget* row = _buildSwitchRow(shell::trKey("目标框和侦测规则显示"), shell::trKey("直播页面和录像回放上显示目标框和AI智能侦测的功能规则"),
                                   targets.isTargetFrameEnabled(type), [&targets, type](bool on) {
                                     core::launch(targets.setTargetFrameEnabled(type, on), "AI rule target frame");
                                   });
    cards.push_back(_buildSettingCard(shell::trKey("目标框和侦测规则显示"), row));
    cards.back()->setObjectName(QStringLiteral("aiTargetFrameCard"));
  }
  add(_buildTypeSpecificCard(logic, type));
  if (type != model::AiType::fireSmokeDetect && type != model::AiType::electricBicycleDetect)
    cards.push_back(_buildAreaSummaryCard(logic, type));
  cards.push_back(_buildPlanCard(logic, type));
  return cards;
}

}  // namespace pages
