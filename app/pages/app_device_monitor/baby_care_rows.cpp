/*
 * Builds one detection row for the kind that the logic describes: a title line with a checkbox,
 * and below it a block with the sensitivity and interval buttons. Both parts work alike: a refresh
 * lambda copies the logic's and the record's values into the widgets, runs once while building,
 * and runs again on each value it listens to. Clicks travel the other way, starting a coroutine of
 * the logic without writing to the record here. What the user sees therefore changes only through
 * the observed values, and the logic and the record must outlive the returned widget.
 */
#include "pages/app_device_monitor/baby_care_rows.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/baby_care_logic.h"
#include "pages/app_device_monitor/monitor_row_parts.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {
namespace baby_care_rows {
namespace {

QFrame* careSeparator(const QString& name) {
  auto* line = new QFrame;
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
  return line;
}

// Builds the title line. The listeners are tied to `owner`, the whole box, while the checkbox's
// own connection is tied to the line itself.
QWidget* careTitleRow(BabyCareLogic& logic, model::SettingsItemModel& record, QWidget* owner) {
  const QString name = QString::fromLatin1(logic.kind().rowName);
  auto* row = new QWidget;
  row->setObjectName(name + QStringLiteral("Switch"));
  row->setAttribute(Qt::WA_StyledBackground);
  row->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }")
                         .arg(row->objectName(), colourOf(currentTheme().cardColor).name()));
  row->setMinimumHeight(56);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 8, 16, 8);
  auto* title = new QLabel(shell::trKey(logic.kind().title));
  title->setObjectName(QStringLiteral("rowTitle"));
  title->setStyleSheet(QStringLiteral("font-size: 14pt;"));
  line->addWidget(title, 1);
  auto* toggle = new QCheckBox;
  toggle->setObjectName(QStringLiteral("careSwitch"));
  auto* spinner = new widgets::ProgressSpinner(24);
  spinner->setObjectName(QStringLiteral("careBusy"));
  line->addWidget(toggle);
  line->addWidget(spinner);
  // A running request swaps the checkbox for the spinner; a write in progress keeps the checkbox
  // in sight but disabled.
  const auto refresh = [&logic, &record, toggle, spinner] {
    const bool busy = logic.request.value();
    spinner->setVisible(busy);
    toggle->setVisible(!busy);
    toggle->setEnabled(!logic.writing.value());
    // Without the blocker, setChecked would emit toggled, and a mere refresh would start a new
    // switch change through the handler below.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(record.switchFlag.value() == true);
  };
  refresh();
  logic.request.listen(owner, [refresh](bool) { refresh(); });
  logic.writing.listen(owner, [refresh](bool) { refresh(); });
  record.switchFlag.listen(owner, [refresh](const auto&) { refresh(); });
  QObject::connect(toggle, &QCheckBox::toggled, row, [&logic, &record, toggle](bool on) {
    // The switch shows the camera's state; the answer moves it.
    const QSignalBlocker quiet(toggle);
    // With the record off, a click arrives here as on = true; the box is put back to off at once,
    // and control(true) is started. The tick appears once switchFlag becomes true and its listener
    // refreshes the line.
    toggle->setChecked(record.switchFlag.value() == true);
    core::launch(logic.control(on), "baby-care switch");
  });
  return row;
}

}  // namespace
}  // namespace baby_care_rows

using namespace baby_care_rows;

QWidget* buildBabyCareRow(BabyCareLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  // The kind holds a pointer to a member of the device model, so the same builder serves whichever
  // record that member names.
  const std::shared_ptr<model::SettingsItemModel> held = (*device).*logic.kind().record;
  // Leaves before any widget is made, so the caller has to expect null for a device without this
  // record.
  if (!held) return nullptr;
  // The lambdas below capture this plain reference; the local shared pointer ends with the
  // function, so something else has to keep the record alive.
  model::SettingsItemModel& record = *held;
  const QString name = QString::fromLatin1(logic.kind().rowName);
  auto* box = new QWidget;
  box->setObjectName(name);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 10, 0, 0);  // the band in the page's colour above the row
  column->setSpacing(0);
  column->addWidget(careTitleRow(logic, record, box));

  auto* details = new QWidget;
  details->setObjectName(name + QStringLiteral("Settings"));
  auto* rows = new QVBoxLayout(details);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(careSeparator(QStringLiteral("careSeparator")));
  Row sensitivity = tappableRow(name + QStringLiteral("Sensitivity"), shell::trKey("灵敏度"), QString());
  rows->addWidget(sensitivity.button);
  rows->addWidget(careSeparator(QStringLiteral("careSeparator")));
  Row interval = tappableRow(name + QStringLiteral("Interval"), shell::trKey("间隔提醒时间"), QStringLiteral(" "));
  rows->addWidget(interval.button);
  column->addWidget(details);
  QObject::connect(sensitivity.button, &QPushButton::clicked, sensitivity.button,
                   [&logic] { core::launch(logic.changeSensitivity(), "baby-care sensitivity"); });
  QObject::connect(interval.button, &QPushButton::clicked, interval.button,
                   [&logic] { core::launch(logic.changeNotifyInterval(), "baby-care interval"); });

  QLabel* sensitivityText = sensitivity.value;
  QLabel* intervalText = interval.value;
  // The lookup gives null if the row has no label of this name, which is why refresh tests it
  // before setting the text.
  QLabel* tip = interval.button->findChild<QLabel*>(QStringLiteral("rowHint"));
  QPushButton* sensitivityButton = sensitivity.button;
  QPushButton* intervalButton = interval.button;
  const auto refresh = [&logic, &record, details, sensitivityText, intervalText, tip, sensitivityButton,
                        intervalButton] {
    const std::shared_ptr<model::SettingsItemModel> shown = logic.settings.value();
    // Visibility goes by the logic's settings, the texts by the device's record. While settings is
    // null the block stays hidden, even if the record's switch is on.
    details->setVisible(shown && shown->switchFlag.value() == true);
    sensitivityText->setText(BabyCareLogic::detectionDesc(record.sensitivity.value()));
    intervalText->setText(BabyCareLogic::intervalText(record.interval.value()));
    if (tip) tip->setText(BabyCareLogic::intervalTips(logic.kind(), record.interval.value()));
    // Both buttons are locked during a write, so a second change cannot be started from here until
    // it ends.
    sensitivityButton->setEnabled(!logic.writing.value());
    intervalButton->setEnabled(!logic.writing.value());
  };
  refresh();
  logic.settings.listen(box, [refresh](const auto&) { refresh(); });
  logic.writing.listen(box, [refresh](bool) { refresh(); });
  record.switchFlag.listen(box, [refresh](const auto&) { refresh(); });
  record.sensitivity.listen(box, [refresh](const auto&) { refresh(); });
  record.interval.listen(box, [refresh](const auto&) { refresh(); });
  return box;
}

}  // namespace pages
