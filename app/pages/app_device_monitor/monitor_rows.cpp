#include "pages/app_device_monitor/monitor_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "pages/app_device_monitor/detection_time_sheet.h"
#include "pages/chrome/theme_access.h"
#include "shell/translations/tr.h"

namespace pages {
namespace monitor_rows {
namespace {

constexpr int kGap = 10;
constexpr int kThinGap = 2;

struct Row {
  QPushButton* button;
  QLabel* value;
};

// A tappable row: title and hint on the left, the value and a forward arrow on the right.
Row tappableRow(MonitorRow kind, const QString& title, const QString& hint) {
  const shell::AppThemeData theme = currentTheme();
  auto* button = new QPushButton;
  button->setObjectName(QString::fromLatin1(objectNameOf(kind)));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(hint.isEmpty() ? 56 : 72);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; text-align: left; }")
                            .arg(colourOf(theme.cardColor).name()));
  auto* line = new QHBoxLayout(button);
  line->setContentsMargins(16, 8, 16, 8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new QLabel(title);
  heading->setObjectName(QStringLiteral("rowTitle"));
  heading->setStyleSheet(QStringLiteral("font-size: 14pt;"));
  texts->addWidget(heading);
  if (!hint.isEmpty()) {
    auto* note = new QLabel(hint);
    note->setObjectName(QStringLiteral("rowHint"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11pt;"));
    texts->addWidget(note);
  }
  line->addLayout(texts, 1);
  auto* value = new QLabel;
  value->setObjectName(QStringLiteral("rowValue"));
  value->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 13pt;"));
  line->addWidget(value);
  auto* arrow = new QLabel(QStringLiteral("›"));
  arrow->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 18pt;"));
  line->addWidget(arrow);
  return {button, value};
}

QWidget* gap(MonitorRow kind, int height) {
  auto* space = new QWidget;
  space->setObjectName(QString::fromLatin1(objectNameOf(kind)));
  space->setFixedHeight(height);
  return space;
}

QWidget* distanceRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  Row row = tappableRow(MonitorRow::detectionRange, shell::trKey("侦测距离"), shell::trKey("根据应用场景调整适合您的侦测距离"));
  QLabel* value = row.value;
  const std::weak_ptr<model::DeviceModel> weak = device;
  const auto show = [value, weak](const std::optional<int64_t>& distance) {
    if (auto held = weak.lock()) value->setText(rangeName(*held, distance));
  };
  show(device->detectionRange.value());
  device->detectionRange.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic] { logic.openDetectionDistance(); });
  return row.button;
}

QWidget* judgementRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  Row row = tappableRow(MonitorRow::humanoidDetection, shell::trKey("人形判断"), {});
  QLabel* value = row.value;
  const auto show = [value](const std::optional<bool>& on) {
    value->setText(on == true ? shell::trKey("开启") : shell::trKey("关闭"));
  };
  show(device->humanSwitch.value());
  device->humanSwitch.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic] { logic.openHumanoidJudgement(); });
  return row.button;
}

QWidget* planRow(MonitorRow kind, AppDeviceMonitorLogic& logic) {
  Row row = tappableRow(kind, shell::trKey("智能侦测定时"),
                        shell::trKey("自定义运动侦测的时间,减少报警干扰,只在您需要的时候进行侦测"));
  QLabel* value = row.value;
  const auto show = [value](const std::optional<QString>& code) { value->setText(detectionTimeName(code)); };
  show(logic.state().local_detection_select.value());
  logic.state().local_detection_select.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button,
                   [&logic] { core::launch(showCustomModalBottomSheet(logic), "detection-time sheet"); });
  return row.button;
}

}  // namespace
}  // namespace monitor_rows

using namespace monitor_rows;

QString rangeName(const model::DeviceModel& device, std::optional<int64_t> distance) {
  if (device.support_pir_level.value()) return distance ? QString::number(*distance) : QString();
  if (distance == 1) return shell::trKey("近");
  if (distance == 3) return shell::trKey("远");
  return shell::trKey("中");
}

QString detectionTimeName(const std::optional<QString>& code) {
  const QString known = code.value_or(QStringLiteral("0"));
  if (known == QStringLiteral("1")) return shell::trKey("仅白天侦测");
  if (known == QStringLiteral("2")) return shell::trKey("仅夜间侦测");
  if (known == QStringLiteral("3")) return shell::trKey("自定义时间段");
  return shell::trKey("全天侦测");
}

QWidget* buildMonitorRow(MonitorRow row, AppDeviceMonitorLogic& logic) {
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  if (!device) return nullptr;
  switch (row) {
    case MonitorRow::gap: return gap(row, kGap);
    case MonitorRow::thinGap: return gap(row, kThinGap);
    case MonitorRow::detectionRange: return distanceRow(logic, device);
    case MonitorRow::humanoidDetection: return judgementRow(logic, device);
    case MonitorRow::motionPlan:
    case MonitorRow::humanPlan: return planRow(row, logic);
    default: return nullptr;
  }
}

}  // namespace pages
