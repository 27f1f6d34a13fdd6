/*
 * Shows the working-mode controller's state as two stacked sections, the mode cards and the
 * feature rows. Listeners on the page state and on the selected device's fields ask for a rebuild,
 * which empties both sections and fills them again from the entry lists that modeSection and
 * featureSection give. The scroll frame and the intro text stay in place throughout. Device
 * listeners are tied to one model, so they have to be renewed whenever the selection changes.
 */
#include "pages/app_device_working_mode/app_device_working_mode_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/feature_cells.h"
#include "pages/app_device_working_mode/mode_card.h"
#include "pages/app_device_working_mode/mode_cards.h"
#include "pages/app_device_working_mode/working_mode_layout.h"
#include "pages/chrome/theme_access.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/layout_items.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {
namespace working_mode_page {
namespace {

constexpr int kCardGap = 15;

// The cast is unchecked and valid just for widgets from newSection, which gives them a
// QVBoxLayout.
QVBoxLayout* columnOf(QWidget* section) { return static_cast<QVBoxLayout*>(section->layout()); }

// Returned without a parent; adding it to the page's column hands over ownership. Margins and
// spacing are zero so that the fill methods alone decide the gaps.
QWidget* newSection(const QString& name) {
  auto* section = new QWidget;
  section->setObjectName(name);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return section;
}

}  // namespace
}  // namespace working_mode_page

using namespace working_mode_page;

// The coalesced call and the language change both end in rebuildNow, the first merging requests
// from listeners, the second replacing rows whose texts were made in the old language.
AppDeviceWorkingModePage::AppDeviceWorkingModePage(QWidget* parent)
    : GetPageView(parent), rebuild_(new CoalescedCall(this, [this] { rebuildNow(); })) {
  setObjectName(QStringLiteral("deviceWorkingModePage"));
  can_blank_ = true;
  // A kept tab page: its rows are built again in the new language (outside Qt's pass).
  core::rebuildAfterLanguageChange(this, [this] { rebuildNow(); });
  widgets::followTheme(this);
}

// Builds the fixed frame once and subscribes to the page state. Both sections must exist before
// the first rebuildNow, which does nothing without them.
QWidget* AppDeviceWorkingModePage::buildLayout() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("workingModeScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("workingModeBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(25, 5, 25, 20);
  column->setSpacing(0);
  column->addSpacing(10);
  auto* intro = new QLabel;
  // The intro lies outside the two sections, so a rebuild does not renew its text and it has to
  // follow the language by itself.
  core::followLanguage(intro, [intro] {
    intro->setText(shell::trKey("选择设备适合您的工作模式，以满足您的使用场景和需求。如果某个功能正在消耗更多的电力，可以点击调整其设置以降低电池使用量"));
  });
  intro->setObjectName(QStringLiteral("workingModeIntro"));
  intro->setWordWrap(true);
  intro->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 15pt;"));
  column->addWidget(intro);
  column->addSpacing(10);
  // Two lasting containers keep the order of modes above features, while their contents come and
  // go.
  modeSection_ = newSection(QStringLiteral("workingModeSection"));
  featureSection_ = newSection(QStringLiteral("featurePowerSection"));
  column->addWidget(modeSection_);
  column->addWidget(featureSection_);
  // Takes up the spare height, so short contents stay at the top of the scroll area.
  column->addStretch(1);
  scroll->setWidget(body);

  AppDeviceWorkingModeState& state = controller().state();
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  // The device listeners are moved to the new model before the rebuild is requested; otherwise
  // later changes of the new device would not reach the page.
  state_.push_back(state.deviceModel.listen([this](const auto&) {
    followSelection();
    scheduleRebuild();
  }));
  // These flags decide which entries appear. They arrive at different times, as the bits and the
  // account's switches are read separately, so each one has to trigger a rebuild.
  for (core::Rx<bool>* flag :
       {&state.supportWorkModeV2, &state.ecoModeV2, &state.aovModeV2, &state.continuousPowerModeV2,
        &state.sys_setting_power_mode, &state.sys_setting_motion_detection, &state.sys_setting_detection_frequency,
        &state.sys_setting_recording_length, &state.sys_setting_human, &state.sys_setting_awaken})
    state_.push_back(flag->listen(changed));
  // Expansion, loading and option values also go through a full rebuild: the cells are made anew
  // from the state instead of being changed in place.
  state_.push_back(state.isExpandedFre.listen(changed));
  state_.push_back(state.isExpandedVideoCell.listen(changed));
  state_.push_back(state.isExpandedMotion.listen(changed));
  state_.push_back(state.isExpandedPeopleCell.listen(changed));
  state_.push_back(state.huamJudgeLoading.listen(changed));
  state_.push_back(state.humanFramLoading.listen(changed));
  state_.push_back(state.sampleData.listen(changed));
  state_.push_back(state.videoDuration.listen(changed));
  state_.push_back(state.sampleFrequenData.listen(changed));
  state_.push_back(state.selectedLevel.listen(changed));
  // Listening starts before the first fill, and that fill runs directly, so the returned widget
  // already holds the rows of a selected device.
  followSelection();
  rebuildNow();
  return scroll;
}

// Clearing first drops the listeners on the previous model, and without a selection none remain. A
// device field that a card or an entry list depends on has to be listed here, since a change to a
// field without a listener does not redraw the page by itself.
void AppDeviceWorkingModePage::followSelection() {
  selection_.clear();
  const std::shared_ptr<model::DeviceModel> device = controller().state().device();
  if (!device) return;
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  model::DeviceModel& d = *device;
  selection_.push_back(d.currWorkModeV2.listen(changed));
  selection_.push_back(d.modeSwitchPlanEnable.listen(changed));
  selection_.push_back(d.outPlanMode.listen(changed));
  selection_.push_back(d.startOrStopRecordStatus.listen(changed));
  selection_.push_back(d.aovDuration.listen(changed));
  selection_.push_back(d.aovModeEnable.listen(changed));
  selection_.push_back(d.ecoToSleepBattery.listen(changed));
  selection_.push_back(d.aovToSleepBattery.listen(changed));
  selection_.push_back(d.longModeThreshold.listen(changed));
  selection_.push_back(d.longToSleepBattery.listen(changed));
  selection_.push_back(d.batteryRate.listen(changed));
  selection_.push_back(d.isCharge.listen(changed));
  selection_.push_back(d.supportWorkModePlanV2.listen(changed));
  selection_.push_back(d.supportWorkModePlan.listen(changed));
  selection_.push_back(d.supportAovModePlan.listen(changed));
  selection_.push_back(d.currentSystemVer.listen(changed));
  selection_.push_back(d.supportNewLowPower.listen(changed));
  selection_.push_back(d.supportLowPower.listen(changed));
  selection_.push_back(d.supportSmartElectricitySleep.listen(changed));
  selection_.push_back(d.isSupportDeepLowPower.listen(changed));
  selection_.push_back(d.supportLowAutoMode.listen(changed));
  selection_.push_back(d.lowMode.listen(changed));
  selection_.push_back(d.isSupportLowPower.listen(changed));
  selection_.push_back(d.alarmLevel.listen(changed));
  selection_.push_back(d.supportSleepCheckInterval.listen(changed));
  selection_.push_back(d.triggerInterval.listen(changed));
  selection_.push_back(d.modelType.listen(changed));
  selection_.push_back(d.alarmVideoType.listen(changed));
  selection_.push_back(d.alarmTime.listen(changed));
  selection_.push_back(d.supportPeopleDetection.listen(changed));
  selection_.push_back(d.isAutoWakeUp.listen(changed));
  selection_.push_back(d.smartElectricitySleepSwitch.listen(changed));
  selection_.push_back(d.sleepCheckDuration.listen(changed));
  selection_.push_back(d.autoRecordMode.listen(changed));
  selection_.push_back(d.humanSwitch.listen(changed));
  selection_.push_back(d.humanFrame.listen(changed));
  selection_.push_back(d.supportHumanoidFrame.listen(changed));
  selection_.push_back(d.aovLpcThreshold.listen(changed));
  selection_.push_back(d.smartToAovBattery.listen(changed));
  selection_.push_back(d.smartToSleepBattery.listen(changed));
}

// For use from listeners: one refresh changes many values in a row, and going through rebuild_
// lets them share a rebuild instead of recreating all the cards for each value.
void AppDeviceWorkingModePage::scheduleRebuild() { rebuild_->schedule(); }

void AppDeviceWorkingModePage::rebuildNow() {
  // This run covers whatever was requested so far, so a pending call would just repeat it.
  rebuild_->cancel();
  // A language change can arrive before buildLayout has made the sections.
  if (!modeSection_) return;
  // Emptied before the device test, so that losing the selection leaves both sections blank rather
  // than showing the old device's cards.
  clearLayoutItems(modeSection_->layout());
  clearLayoutItems(featureSection_->layout());
  if (!controller().state().device()) return;
  fillModeSection();
  fillFeatureSection();
}

void AppDeviceWorkingModePage::fillModeSection() {
  AppDeviceWorkingModeLogic& logic = controller();
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  QVBoxLayout* column = columnOf(modeSection_);
  // Read once for the whole pass: the same entry gives a V2 card or its legacy counterpart. With
  // V2 off, ecoCard becomes the saving card and constantCard the smart card.
  const bool v2 = logic.state().supportWorkModeV2.value();
  for (WorkingModeEntry entry : modeSection(logic.state(), *device)) {
    QWidget* card = nullptr;
    switch (entry) {
      case WorkingModeEntry::adaptiveCard: card = buildAdaptiveCard(); break;
      case WorkingModeEntry::ecoCard: card = v2 ? buildEcoCard(logic, device) : buildLegacySavingCard(logic, device); break;
      case WorkingModeEntry::aovCard: card = v2 ? buildAovCard(logic, device) : buildLegacyAovCard(logic, device); break;
      case WorkingModeEntry::constantCard:
        card = v2 ? buildConstantPowerCard(logic, device) : buildLegacySmartCard(logic, device);
        break;
      case WorkingModeEntry::sleepCard: card = buildSleepCard(logic, device); break;
      case WorkingModeEntry::continuousCell: card = buildContinuousCard(logic, device); break;
      case WorkingModeEntry::deepCell: card = buildDeepCard(logic, device); break;
      case WorkingModeEntry::planCard: card = buildPlanCard(logic, device); break;
      default: break;
    }
    // An entry without a card adds no gap either, so skipped entries leave no hole in the column.
    if (!card) continue;
    column->addSpacing(kCardGap);
    column->addWidget(card);
  }
  // Two cards give four layout items, each card preceded by 15, and then a closing gap of 35. An
  // empty section gets no gap, so the features move up.
  if (column->count() > 0) column->addSpacing(kCardGap + 20);
}

void AppDeviceWorkingModePage::fillFeatureSection() {
  AppDeviceWorkingModeLogic& logic = controller();
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  QVBoxLayout* column = columnOf(featureSection_);
  for (WorkingModeEntry entry : featureSection(logic.state(), *device)) {
    QWidget* cell = nullptr;
    switch (entry) {
      // The continue goes on with the loop, not just out of the switch, so the title gets no
      // divider below it.
      case WorkingModeEntry::featureTitle: column->addWidget(buildFeatureTitle()); continue;
      case WorkingModeEntry::stayCell: cell = buildStayCell(device); break;
      case WorkingModeEntry::autoCell: cell = buildAutoCell(device); break;
      case WorkingModeEntry::peopleCell: cell = buildPeopleCell(logic, device); break;
      case WorkingModeEntry::motionCell: cell = buildMotionCell(logic, device); break;
      case WorkingModeEntry::videoCell: cell = buildVideoCell(logic, device); break;
      case WorkingModeEntry::humanCell: cell = buildHumanCell(logic, device); break;
      case WorkingModeEntry::frequencyCell: cell = buildFrequencyCell(logic, device); break;
      default: break;  // rows this client does not offer yet
    }
    // Cell and divider are added together: an entry without a cell leaves no stray line, and the
    // last cell has a divider below it too.
    if (!cell) continue;
    column->addWidget(cell);
    column->addWidget(workingModeDivider(80));
  }
}

}  // namespace pages
