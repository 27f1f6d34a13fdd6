#include "pages/app_device_monitor/app_device_monitor_page.h"

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/monitor_layout.h"
#include "pages/app_device_monitor/monitor_rows.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/layout_items.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace device_monitor_page {
namespace {

constexpr int kBottomSpace = 180;

}  // namespace
}  // namespace device_monitor_page

using namespace device_monitor_page;

AppDeviceMonitorPage::AppDeviceMonitorPage(QWidget* parent)
    : GetPageView(parent), rebuild_(new CoalescedCall(this, [this] { rebuildNow(); })) {
  setObjectName(QStringLiteral("deviceMonitorPage"));
  can_back_ = true;
  can_blank_ = true;
  // A kept tab page: its rows are built again in the new language (outside Qt's pass).
  core::rebuildAfterLanguageChange(this, [this] { rebuildNow(); });
  widgets::followTheme(this);
}

QWidget* AppDeviceMonitorPage::buildLayout() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("deviceMonitorScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QWidget;
  outer->setObjectName(QStringLiteral("deviceMonitorColumn"));
  outer->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(outer);
  column->setContentsMargins(25, 5, 25, 0);
  column->setSpacing(0);
  body_ = new QWidget;
  body_->setObjectName(QStringLiteral("deviceMonitorBody"));
  auto* rows = new QVBoxLayout(body_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(1);
  column->addWidget(body_);
  column->addSpacing(kBottomSpace);
  column->addStretch(1);
  scroll->setWidget(outer);
  // The page's own themed background shows through, as on the other tabs.
  scroll->viewport()->setAutoFillBackground(false);
  outer->setStyleSheet(QStringLiteral("QWidget#deviceMonitorColumn { background: transparent; }"));

  AppDeviceMonitorState& state = controller().state();
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  state_.push_back(state.deviceModel.listen([this](const auto&) {
    followSelection();
    scheduleRebuild();
  }));
  for (core::Rx<bool>* flag :
       {&state.sys_setting_monitor_alarmSwith, &state.sys_setting_monitor_distance, &state.sys_setting_monitor_devalarmsound, &state.sys_setting_pinpoint,
        &state.sys_setting_track, &state.sys_setting_monitor_cloudVideo, &state.sys_setting_monitor_whiteLight,
        &state.sys_setting_monitor_redBlue, &state.sys_setting_monitor_videoTime, &state.sys_setting_monitor_frequency,
        &state.sys_setting_monitor_wandering, &state.sys_setting_monitor_humanoid, &state.sys_setting_monitor_sire,
        &state.sys_setting_monitor_alarmZoom, &state.sys_setting_monitor_alarmTime, &state.isSupportVehicleDetection})
    state_.push_back(flag->listen(changed));
  followSelection();
  rebuildNow();
  return scroll;
}

void AppDeviceMonitorPage::followSelection() {
  selection_.clear();
  const std::shared_ptr<model::DeviceModel> device = controller().state().device();
  if (!device) return;
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  model::DeviceModel& d = *device;
  selection_.push_back(d.supportAI.listen(changed));
  selection_.push_back(d.motionPushEnable.listen(changed));
  selection_.push_back(d.alarmType.listen(changed));
  selection_.push_back(d.alarmStatus.listen(changed));
  selection_.push_back(d.alarmLevel.listen(changed));
  selection_.push_back(d.support_pixel_shift.listen(changed));
  selection_.push_back(d.pixel.listen(changed));
  selection_.push_back(d.supportHumanDetect.listen(changed));
  selection_.push_back(d.supportHumanoidFrame.listen(changed));
  selection_.push_back(d.supportHumanoidZoom.listen(changed));
  selection_.push_back(d.supportPeopleDetection.listen(changed));
  selection_.push_back(d.supportPirDistanceAdjust.listen(changed));
  selection_.push_back(d.triggerInterval.listen(changed));
  selection_.push_back(d.supportSleepCheckInterval.listen(changed));
  selection_.push_back(d.supportLingerCheck.listen(changed));
  selection_.push_back(d.isSupportLowPower.listen(changed));
  selection_.push_back(d.isBK.listen(changed));
  selection_.push_back(d.modelType.listen(changed));
  selection_.push_back(d.haveDoorBell.listen(changed));
  selection_.push_back(d.alarmVideoType.listen(changed));
  selection_.push_back(d.alarmTime.listen(changed));
  selection_.push_back(d.isSupportBabyCare.listen(changed));
  selection_.push_back(d.haveSiren.listen(changed));
  selection_.push_back(d.supportVoiceTypedef.listen(changed));
  selection_.push_back(d.haveWhiteLight.listen(changed));
  selection_.push_back(d.haveRedBlueLight.listen(changed));
  selection_.push_back(d.supportMotionArea.listen(changed));
  selection_.push_back(d.smartdetecttime.listen(changed));
  selection_.push_back(d.is4GDataFlowBind.listen(changed));
  selection_.push_back(d.cloudInfo.listen(changed));
}

void AppDeviceMonitorPage::scheduleRebuild() { rebuild_->schedule(); }

void AppDeviceMonitorPage::rebuildNow() {
  rebuild_->cancel();
  if (!body_) return;
  clearLayoutItems(body_->layout());
  AppDeviceMonitorLogic& logic = controller();
  const auto& desktop = logic.state().deviceModel.value();
  if (!desktop || !desktop->device()) return;
  auto* rows = static_cast<QVBoxLayout*>(body_->layout());
  for (MonitorRow row : monitorLayout(logic.state(), *desktop).rows)
    if (QWidget* view = buildMonitorRow(row, logic)) rows->addWidget(view);
}

}  // namespace pages
