/*
 * Shows the week as a grid of hour cells for editing an NVR channel's recording plan. The widgets
 * keep no plan of their own: a cell click goes to tapCell, the mode buttons set isAnyTime, and
 * listeners on recCus, isAnyTime and nvrVideoConf repaint the grid, the mode buttons and the
 * title. The coroutine waits in execDialog until the dialog ends, so logic and state, held by
 * reference, must live that long.
 */
#include "pages/app_device_tf_video/nvr_plan_dialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

#include "core/coro.h"
#include "core/dialogs.h"
#include "pages/app_device_tf_video/app_device_tf_video_state.h"
#include "pages/app_device_tf_video/nvr_record_logic.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {
namespace nvr_plan_dialog {
namespace {

constexpr int kDays = 7;
constexpr int kHours = 24;
constexpr int kCell = 36;
// Sunday comes first in both tables; this order fixes the day part of every cell index.
constexpr std::array<const char*, kDays> kChineseDays{"日", "一", "二", "三", "四", "五", "六"};
constexpr std::array<const char*, kDays> kOtherDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kEvent = "#9E9E9E";
constexpr const char* kGridEditPlan = shell::trNoop("编辑计划");
constexpr const char* kGridAddPlan = shell::trNoop("添加计划");

// '0' paints the primary colour (continuous), '1' the grey (event), and any other character leaves
// the cell clear. The legend below the grid uses the same two colours, so they must change
// together.
QString cellStyle(char mode) {
  const QString primary = colourOf(currentTheme().primary).name();
  const QString fill = mode == '0' ? primary : mode == '1' ? QString::fromLatin1(kEvent) : QStringLiteral("transparent");
  return QStringLiteral("QPushButton { background: %1; border: 1px solid #C8C8C8; border-radius: 0; }").arg(fill);
}

QLabel* legendSquare(const QString& colour) {
  auto* square = new QLabel;
  square->setFixedSize(14, 14);
  square->setStyleSheet(QStringLiteral("background: %1;").arg(colour));
  return square;
}

}  // namespace
}  // namespace nvr_plan_dialog

using namespace nvr_plan_dialog;

QCoro::Task<void> showNvrPlanDialog(QWidget* context, NvrRecordLogic& logic, AppDeviceTfVideoState& state) {
  auto* dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(QStringLiteral("nvrPlanDialog"));
  dialog->setModal(true);
  dialog->resize(560, 760);
  auto* column = new QVBoxLayout(dialog);

  auto* header = new QHBoxLayout;
  auto* save = new QPushButton(shell::trKey("保存"));
  save->setObjectName(QStringLiteral("nvrPlanSave"));
  save->setFlat(true);
  const bool planMode = state.nvrVideoConf.value().recordType == NvrReLayRecordType::plan;
  auto* title = new QLabel(shell::trKey(planMode ? kGridEditPlan : kGridAddPlan));
  title->setObjectName(QStringLiteral("nvrPlanTitle"));
  title->setAlignment(Qt::AlignCenter);
  auto* close = new QPushButton(QStringLiteral("\u2715"));
  close->setObjectName(QStringLiteral("nvrPlanClose"));
  close->setFlat(true);
  header->addWidget(save);
  header->addWidget(title, 1);
  header->addWidget(close);
  column->addLayout(header);

  auto* modes = new QHBoxLayout;
  auto* anyTime = new QPushButton(shell::trKey("一直录像"));
  anyTime->setObjectName(QStringLiteral("nvrPlanContinuous"));
  auto* event = new QPushButton(shell::trKey("事件录像"));
  event->setObjectName(QStringLiteral("nvrPlanEvent"));
  for (QPushButton* button : {anyTime, event}) {
    button->setFlat(true);
    modes->addWidget(button);
  }
  column->addLayout(modes);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* gridHost = new QWidget;
  auto* grid = new QGridLayout(gridHost);
  grid->setSpacing(0);
  const bool chinese = tf_video::currentLanguage() == "zh";
  for (int day = 0; day < kDays; ++day) {
    auto* label = new QLabel(QString::fromUtf8(chinese ? kChineseDays[day] : kOtherDays[day]));
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, day + 1);
  }
  // Filled in index order, which redrawGrid relies on to pair cells[i] with character i of the
  // plan text.
  std::vector<QPushButton*> cells;
  for (int hour = 0; hour < kHours; ++hour) {
    auto* label = new QLabel(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    label->setFixedWidth(30);
    grid->addWidget(label, hour + 1, 0);
    for (int day = 0; day < kDays; ++day) {
      // Seven cells per hour row: Monday 00 is 0 * 7 + 1 = 1, Wednesday 13 is 13 * 7 + 3 = 94, and
      // the last, Saturday 23, is 167. The + 1 in the grid position skips the label row and
      // column.
      const int index = hour * kDays + day;
      auto* cell = new QPushButton;
      cell->setObjectName(QStringLiteral("nvrPlanCell%1").arg(index));
      // 36 wide and 36 / 2 + 4 = 22 high.
      cell->setFixedSize(kCell, kCell / 2 + 4);
      grid->addWidget(cell, hour + 1, day + 1);
      cells.push_back(cell);
      // With dialog as the context object the connection ends with it, and index is captured by
      // value because each cell needs its own.
      QObject::connect(cell, &QPushButton::clicked, dialog, [&logic, dialog, index] {
        core::launch(logic.tapCell(dialog, index), "NVR plan cell");
      });
    }
  }
  // The empty column 8 and row 25 take the spare space, so the cells stay packed together.
  grid->setColumnStretch(kDays + 1, 1);
  grid->setRowStretch(kHours + 1, 1);
  scroll->setWidget(gridHost);
  column->addWidget(scroll, 1);

  auto* note = new QLabel(shell::trKey("注意") + QStringLiteral("：") +
                          shell::trKey("选中1个格子表示该周期下某个时间点进行对应录像模式；例如：一直录像选中周一下00这个格子，表示周一00点执行一直录像1小时"));
  note->setWordWrap(true);
  column->addWidget(note);
  auto* legend = new QHBoxLayout;
  legend->addWidget(legendSquare(colourOf(currentTheme().primary).name()));
  legend->addWidget(new QLabel(shell::trKey("一直录像")));
  legend->addSpacing(20);
  legend->addWidget(legendSquare(QString::fromLatin1(kEvent)));
  legend->addWidget(new QLabel(shell::trKey("事件录像")));
  legend->addStretch(1);
  column->addLayout(legend);

  // Takes the cells by value, so the listener holds its own list. Positions past the end of the
  // text count as 'f' and are drawn clear: a text of 10 characters leaves cells 10 to 167 clear,
  // and an empty text clears the grid.
  const auto redrawGrid = [cells](const std::string& text) {
    for (size_t i = 0; i < cells.size(); ++i) cells[i]->setStyleSheet(cellStyle(i < text.size() ? text[i] : 'f'));
  };
  const auto redrawModes = [anyTime, event](bool continuous) {
    const QString primary = colourOf(currentTheme().primary).name();
    anyTime->setStyleSheet(continuous ? QStringLiteral("color: %1; font-size: 18px;").arg(primary)
                                      : QStringLiteral("font-size: 14px;"));
    event->setStyleSheet(!continuous ? QStringLiteral("color: %1; font-size: 18px;").arg(primary)
                                     : QStringLiteral("font-size: 14px;"));
  };
  const auto retitle = [title](const NvrVideoConfModel& conf) {
    title->setText(shell::trKey(conf.recordType == NvrReLayRecordType::plan ? kGridEditPlan : kGridAddPlan));
  };
  // Drawn from the current state before listening, so the dialog opens with the plan already
  // shown.
  redrawGrid(state.recCus.value());
  redrawModes(state.isAnyTime.value());
  state.recCus.listen(dialog, redrawGrid);
  state.isAnyTime.listen(dialog, redrawModes);
  state.nvrVideoConf.listen(dialog, retitle);
  // The buttons only set the state; redrawModes restyles them through the listener.
  QObject::connect(anyTime, &QPushButton::clicked, dialog, [&state] { state.isAnyTime.set(true); });
  QObject::connect(event, &QPushButton::clicked, dialog, [&state] { state.isAnyTime.set(false); });
  // Saving does not end the dialog from this handler; the close button does.
  QObject::connect(save, &QPushButton::clicked, dialog, [&logic] { logic.saveRecCus(); });
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  // The dialog works on the tab's state: it closes when the tab's controller goes.
  if (QObject* owner = logic.owner()) QObject::connect(owner, &QObject::destroyed, dialog, &QDialog::reject);
  (void)co_await core::execDialog(dialog);
}

}  // namespace pages
