#include "pages/app_device_monitor/detection_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "pages/app_device_monitor/human_follow_dialogs.h"
#include "pages/app_device_monitor/monitor_row_parts.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {
namespace detection_rows {
namespace {

// A column under one object name that shows its rows on the page's background.
QWidget* column(MonitorRow kind, int top, QVBoxLayout** rows) {
  auto* box = new QWidget;
  box->setObjectName(QString::fromLatin1(objectNameOf(kind)));
  *rows = new QVBoxLayout(box);
  (*rows)->setContentsMargins(0, top, 0, 0);
  (*rows)->setSpacing(0);
  return box;
}

QWidget* vehicleRow(AppDeviceMonitorLogic& logic) {
  AppDeviceMonitorState& tab = logic.state();
  VehicleDetectionLogic& vehicle = logic.vehicleDetection();
  QVBoxLayout* rows = nullptr;
  QWidget* box = column(MonitorRow::vehicleDetection, 0, &rows);
  const auto follow = [&tab](std::initializer_list<core::Rx<bool>*> fields) {
    return [&tab, fields = std::vector<core::Rx<bool>*>(fields)](QWidget* owner, std::function<void()> refresh) {
      for (core::Rx<bool>* field : fields) field->listen(owner, [refresh](bool) { refresh(); });
    };
  };
  QWidget* detection = switchRow(
      QStringLiteral("vehicleDetectionCell"), shell::trKey("车辆检测"), QString(),
      [&tab]() -> std::optional<bool> { return tab.isEnableVehicleDetection.value(); },
      [&tab] { return tab.isVehicleDetectionLoading.value(); },
      follow({&tab.isEnableVehicleDetection, &tab.isVehicleDetectionLoading}),
      [&vehicle](bool on) { core::launch(vehicle.setVehicleDetectionEnabled(on), "vehicle detection"); },
      BusyMark::ring);
  scaleSwitch(detection, 0.7);  // the detection switch is drawn smaller than the other rows'
  rows->addWidget(detection);
  auto* divider = new QFrame;
  divider->setObjectName(QStringLiteral("vehicleDivider"));
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
  rows->addWidget(divider);
  QWidget* frame = switchRow(
      QStringLiteral("vehicleFrameOidCell"), shell::trKey("车形框定"), QString(),
      [&tab]() -> std::optional<bool> { return tab.isEnableVehicleDetectionFrameOid.value(); },
      [&tab] { return tab.isVehicleDetectionFrameOidLoading.value(); },
      follow({&tab.isEnableVehicleDetectionFrameOid, &tab.isVehicleDetectionFrameOidLoading}),
      [&vehicle](bool on) { core::launch(vehicle.setVehicleFrameOidEnabled(on), "vehicle framing"); },
      BusyMark::ring);
  rows->addWidget(frame);
  // The framing cell and the line above it show only while detection is on.
  const auto show = [divider, frame](bool on) {
    divider->setVisible(on);
    frame->setVisible(on);
  };
  show(tab.isEnableVehicleDetection.value());
  tab.isEnableVehicleDetection.listen(box, show);
  return box;
}

QWidget* regionRow(AppDeviceMonitorLogic& logic) {
  Row row = tappableRow(MonitorRow::regionalCell, shell::trKey("绘制侦测区域"),
                        shell::trKey("视频画面监测到移动感应后即会触发报警推送，报警声及监控区域均支持自定义"));
  row.value->setText(shell::trKey("自定义区域"));
  addThumbsUp(row);
  RegionalCellLogic& region = logic.regionalCell();
  QObject::connect(row.button, &QPushButton::clicked, row.button,
                   [&region] { core::launch(region.clickReg(), "detection area"); });
  return row.button;
}

// The framing, tracking and zoom-tracking rows and the dialogs their taps open.
constexpr std::array<std::pair<MonitorRow, FollowKind>, 3> kFollowRows{{
    {MonitorRow::humanFram, FollowKind::framing},
    {MonitorRow::humanTrack, FollowKind::tracking},
    {MonitorRow::zoomTrack, FollowKind::zoom},
}};

QWidget* followRow(MonitorRow kind, FollowKind follow, AppDeviceMonitorLogic& logic,
                   const std::shared_ptr<model::DeviceModel>& device) {
  const FollowFunction& function = followFunction(follow);
  QVBoxLayout* rows = nullptr;
  QWidget* box = column(kind, 2, &rows);
  Row row = tappableRow(QString::fromLatin1(objectNameOf(kind)) + QStringLiteral("Cell"), shell::trKey(function.title),
                        shell::trKey(function.description));
  rows->addWidget(row.button);
  QLabel* value = row.value;
  const auto show = [value](const std::optional<int64_t>& state) { value->setText(followStateName(state)); };
  core::Rx<std::optional<int64_t>>& field = (*device).*function.state;
  show(field.value());
  field.listen(value, show);
  HumanFollowLogic& human = logic.humanFollow();
  QPushButton* button = row.button;
  QObject::connect(button, &QPushButton::clicked, button, [&human, &logic, follow, button] {
    const std::shared_ptr<model::DeviceModel> selected = logic.state().device();
    if (follow == FollowKind::framing) core::launch(showAiFramDialog(human, selected, button), "human framing");
    if (follow == FollowKind::tracking) core::launch(showAiTrackingDialog(human, selected, button), "human tracking");
    if (follow == FollowKind::zoom) core::launch(showZoomTrackDialog(human, selected, button), "human zoom tracking");
  });
  return box;
}

}  // namespace
}  // namespace detection_rows

using namespace detection_rows;

QString followStateName(std::optional<int64_t> state) {
  if (!state) return {};
  return shell::trKey(*state == 1 ? "开启" : "关闭");
}

QWidget* buildDetectionRow(MonitorRow row, AppDeviceMonitorLogic& logic) {
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  if (!device) return nullptr;
  if (row == MonitorRow::vehicleDetection) return vehicleRow(logic);
  if (row == MonitorRow::regionalCell) return regionRow(logic);
  for (const auto& [kind, follow] : kFollowRows)
    if (kind == row) return followRow(kind, follow, logic, device);
  return nullptr;
}

}  // namespace pages
