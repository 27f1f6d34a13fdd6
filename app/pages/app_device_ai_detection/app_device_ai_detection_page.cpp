#include "pages/app_device_ai_detection/app_device_ai_detection_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "model/view_model/ai_detect_model.h"
#include "model/view_model/ai_detect_model_v2.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/ai_detection_views.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/layout_items.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using namespace ai_detection_views;

AppDeviceAiDetectionPage::AppDeviceAiDetectionPage(QWidget* parent)
    : GetPageView(parent), rebuild_(new CoalescedCall(this, [this] { rebuildNow(); })) {
  setObjectName(QStringLiteral("deviceAiDetectionPage"));
  can_back_ = true;
  can_blank_ = true;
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

// The detail pane: its header (icon, title, description, the switch) over the cards.
QWidget* AppDeviceAiDetectionPage::_buildDetailPanel(const DesktopAiDetectionItem& item) {
  AppDeviceAiDetectionLogic& logic = controller();
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("aiDetailPanel"));
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  header->addWidget(_buildIconBox(item.icon, true));
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(shell::trKey(item.title));
  title->setObjectName(QStringLiteral("aiDetailTitle"));
  title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15pt;"));
  texts->addWidget(title);
  auto* description = new QLabel(shell::trKey(item.description));
  description->setWordWrap(true);
  description->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  texts->addWidget(description);
  header->addLayout(texts, 1);
  header->addWidget(_buildEnableSwitch(logic, item, QStringLiteral("aiDetailSwitch")));
  column->addLayout(header);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* cards = new QWidget;
  auto* rows = new QVBoxLayout(cards);
  rows->setContentsMargins(0, 8, 0, 0);
  rows->setSpacing(12);
  if (item.kind == DesktopAiDetectionKind::legacy && item.aiType && *item.aiType != model::AiType::birdDetect &&
      *item.aiType != model::AiType::fireSmokeDetect && *item.aiType != model::AiType::electricBicycleDetect)
    rows->addWidget(_buildAreaSummaryCard(logic, *item.aiType));
  rows->addStretch(1);
  scroll->setWidget(cards);
  scroll->viewport()->setAutoFillBackground(false);
  cards->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  return pane;
}

}  // namespace pages
