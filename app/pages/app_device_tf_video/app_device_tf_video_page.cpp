/*
 * Turns tab and device state into rows. buildLayout makes the fixed frame and subscribes to the
 * tab state; followSelection keeps a second set of subscriptions on the selected device. A change
 * in either goes through scheduleRebuild to rebuildNow, which empties the body and fills it from
 * tfVideoLayout. Rows therefore last only until the next rebuild, and anything meant to survive
 * one belongs in the state.
 */
#include "pages/app_device_tf_video/app_device_tf_video_page.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_tf_video/tf_video_layout.h"
#include "pages/app_device_tf_video/tf_video_rows.h"
#include "widgets/management/app_device_manage_state.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/layout_items.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace device_tf_video_page {
namespace {

constexpr int kDayCardGap = 10;
constexpr int kPlanGap = 15;
constexpr int kTipsGap = 20;

}  // namespace
}  // namespace device_tf_video_page

using namespace device_tf_video_page;

AppDeviceTfVideoPage::AppDeviceTfVideoPage(QWidget* parent)
    : GetPageView(parent), rebuild_(new CoalescedCall(this, [this] { rebuildNow(); })) {
  setObjectName(QStringLiteral("deviceTfVideoPage"));
  can_back_ = true;
  // A kept tab page: its rows are built again in the new language (outside Qt's pass).
  core::rebuildAfterLanguageChange(this, [this] { rebuildNow(); });
  widgets::followTheme(this);
}

QWidget* AppDeviceTfVideoPage::buildLayout() {
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("deviceTfVideoFrame"));
  // One cell: the scrolling column, and the format progress over its lower edge.
  auto* stack = new QGridLayout(frame);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("deviceTfVideoScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QWidget;
  outer->setObjectName(QStringLiteral("deviceTfVideoColumn"));
  auto* column = new QVBoxLayout(outer);
  column->setContentsMargins(25, 5, 25, 0);
  body_ = new QWidget;
  body_->setObjectName(QStringLiteral("deviceTfVideoBody"));
  auto* rows = new QVBoxLayout(body_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(1);
  column->addWidget(body_);
  // Takes the spare height, so a short list of rows stays at the top.
  column->addStretch(1);
  scroll->setWidget(outer);
  // Viewport and column are both left unpainted so that what lies behind them shows; the id
  // selector keeps the style off the rows inside.
  scroll->viewport()->setAutoFillBackground(false);
  outer->setStyleSheet(QStringLiteral("QWidget#deviceTfVideoColumn { background: transparent; }"));
  stack->addWidget(scroll, 0, 0);
  QWidget* formatAnimation = buildFormatAnimation(controller());
  stack->addWidget(formatAnimation, 0, 0, Qt::AlignBottom);
  formatAnimation->raise();

  AppDeviceTfVideoLogic& logic = controller();
  logic.setView(this);
  AppDeviceTfVideoState& state = logic.state();
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  state_.push_back(state.deviceModel.listen([this](const auto&) {
    followSelection();
    scheduleRebuild();
  }));
  // device() is read through the entry, so it can differ while deviceModel still holds the same
  // entry; a new revision therefore moves the device subscriptions too.
  state_.push_back(state.manage().selectedDeviceRevision.listen([this](const auto&) {
    followSelection();
    scheduleRebuild();
  }));
  state_.push_back(state.recordType.listen(changed));
  state_.push_back(state.isFormating.listen(changed));
  state_.push_back(state.supportWorkModeV2.listen(changed));
  state_.push_back(state.nvrVideoConf.listen(changed));
  followSelection();
  rebuildNow();
  return frame;
}

// Clears before the null test, so with no selection nothing of the former device is still listened
// to. A device field that tfVideoLayout starts to depend on needs a listener here, or its changes
// will not rebuild the page.
void AppDeviceTfVideoPage::followSelection() {
  selection_.clear();
  const std::shared_ptr<model::DeviceModel> device = controller().state().device();
  if (!device) return;
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  model::DeviceModel& d = *device;
  selection_.push_back(d.tfCardStatus.listen(changed));
  selection_.push_back(d.sdtotal.listen(changed));
  selection_.push_back(d.sdfree.listen(changed));
  selection_.push_back(d.recordmod.listen(changed));
  selection_.push_back(d.isSupportLowPower.listen(changed));
  selection_.push_back(d.isSupportSmartVideoRecordingMode.listen(changed));
  selection_.push_back(d.supportRecordResolution.listen(changed));
  selection_.push_back(d.recordResolution.listen(changed));
  selection_.push_back(d.smartElectricitySleepSwitch.listen(changed));
  selection_.push_back(d.aovModeEnable.listen(changed));
  selection_.push_back(d.modeSwitchPlanEnable.listen(changed));
  selection_.push_back(d.currWorkModeV2.listen(changed));
  selection_.push_back(d.actionCardRecordPlans.listen(changed));
  selection_.push_back(d.actionRecordPlans.listen(changed));
}

void AppDeviceTfVideoPage::scheduleRebuild() { rebuild_->schedule(); }

void AppDeviceTfVideoPage::rebuildNow() {
  // A direct call does the work of a queued one, so the queued one is dropped instead of building
  // twice.
  rebuild_->cancel();
  // body_ is null until buildLayout has run, and the language callback is set up before that.
  if (!body_) return;
  clearLayoutItems(body_->layout());
  AppDeviceTfVideoLogic& logic = controller();
  auto* rows = static_cast<QVBoxLayout*>(body_->layout());
  for (TfRow row : tfVideoLayout(logic.state())) {
    if (row == TfRow::planGap) {
      rows->addSpacing(kPlanGap);
      continue;
    }
    // Gaps depend on the row kind: 20 goes before cardTips and 10 after header, nvrRecordMode and
    // tfStatus, so cardTips straight after tfStatus would get 10 + 20 = 30. A null view adds no
    // widget, but its gaps stay.
    if (row == TfRow::cardTips) rows->addSpacing(kTipsGap);
    if (QWidget* view = buildTfRow(row, logic)) rows->addWidget(view);
    if (row == TfRow::header || row == TfRow::nvrRecordMode || row == TfRow::tfStatus) rows->addSpacing(kDayCardGap);
  }
  // The last rows scroll clear of the progress panel.
  if (logic.state().isFormating.value()) rows->addSpacing(kFormatAnimationHeight);
}

}  // namespace pages
