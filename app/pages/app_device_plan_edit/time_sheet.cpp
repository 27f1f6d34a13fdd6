/*
 * Builds the sheet around two wheels whose controllers belong to the logic object, picking the
 * start or the end pair by one flag. A wheel's choice goes through its callback to the logic and
 * from there into the state, so the sheet returns nothing. The wheels are built first and then
 * moved to the stored time.
 */
#include "pages/app_device_plan_edit/time_sheet.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "model/records/plan_model.h"
#include "pages/app_device_plan_edit/start_end_logic.h"
#include "translations/tr.h"

namespace pages {

namespace {

constexpr int kItemExtent = 45;
constexpr int kWheelWidth = 40;
constexpr int kWheelArea = 250;

// Keeps the order and count of the values, so a text's index is also its value's index.
QStringList twoDigitTexts(const std::vector<int>& values) {
  QStringList texts;
  for (int v : values) texts << QString::fromStdString(model::PlanModel::twoDigits(v));
  return texts;
}

// The picker and its stepping frame share one controller, held by reference, so it has to outlive
// the sheet.
QWidget* wheel(const std::vector<int>& values, widgets::FixedExtentScrollController& controller,
               std::function<void(int)> onSelected, QObject* owner, const char* name) {
  auto* picker = new widgets::FixedExtentPicker(twoDigitTexts(values), kItemExtent, controller);
  picker->setObjectName(QString::fromLatin1(name));
  picker->selectedItemChanged.listen(owner, std::move(onSelected));
  auto* step = new widgets::WheelStepPicker(picker, controller, static_cast<int>(values.size()), true);
  step->setFixedWidth(kWheelWidth);
  return step;
}

}  // namespace

void openTimeSheet(QWidget* anchor, StartEndLogic& logic, AppDevicePlanEditState& state, int which) {
  const bool start = which == 1;
  auto& hourController = start ? logic.startHourController : logic.endHourController;
  auto& minuteController = start ? logic.startMinuteController : logic.endMinuteController;
  // Copied before the wheels exist, so nothing they write into the state can change where they
  // start.
  const int hour = start ? state.startHour.value() : state.endHour.value();
  const int minute = start ? state.startMinute.value() : state.endMinute.value();

  auto* sheet = new QDialog;
  sheet->setObjectName(QStringLiteral("planTimeSheet"));
  sheet->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  sheet->setStyleSheet(QStringLiteral("QDialog#planTimeSheet { background: white; }"));
  auto* column = new QVBoxLayout(sheet);
  auto* top = new QHBoxLayout;
  auto* cancel = new QPushButton(shell::trKey("取消"));
  auto* confirm = new QPushButton(shell::trKey("确定"));
  cancel->setObjectName(QStringLiteral("timeSheetCancel"));
  confirm->setObjectName(QStringLiteral("timeSheetConfirm"));
  // Both buttons accept because the choices are already in the state; cancelling does not bring
  // the old time back.
  for (auto* button : {cancel, confirm}) {
    button->setFlat(true);
    QObject::connect(button, &QPushButton::clicked, sheet, &QDialog::accept);
  }
  top->addWidget(cancel);
  top->addStretch();
  top->addWidget(confirm);
  column->addLayout(top);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* wheels = new QWidget;
  wheels->setFixedHeight(kWheelArea);
  auto* row = new QHBoxLayout(wheels);
  row->addStretch();
  // The callback refers to the logic, which must live as long as the sheet; the flag is copied
  // because this function's locals end first.
  row->addWidget(wheel(state.hours, hourController, [&logic, start](int i) {
    start ? logic.selectedStartHourItem(i) : logic.selectedEndHourItem(i);
  }, sheet, "hourWheel"));
  row->addWidget(wheel(state.minutes, minuteController, [&logic, start](int i) {
    start ? logic.selectedStartMinuteItem(i) : logic.selectedEndMinuteItem(i);
  }, sheet, "minuteWheel"));
  row->addStretch();
  column->addWidget(wheels);
  // The lists hold their own indexes, so 7:05 moves the wheels to items 7 and 5.
  hourController.jumpToItem(hour);
  minuteController.jumpToItem(minute);

  QWidget* window = anchor ? anchor->window() : nullptr;
  if (window) {
    sheet->setFixedWidth(window->width());
    // Puts the sheet's lower edge on the window's: a window 800 high and a sheet of 330 give y
    // 470, then mapped to the screen.
    sheet->move(window->mapToGlobal(QPoint(0, window->height() - sheet->sizeHint().height())));
  }
  core::showDialog(sheet, {}, core::Navigator::root());
}

}  // namespace pages
