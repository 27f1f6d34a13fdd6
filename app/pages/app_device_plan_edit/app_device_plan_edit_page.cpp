#include "pages/app_device_plan_edit/app_device_plan_edit_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "pages/app_device_plan_common/plan_title_bar.h"
#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "pages/app_device_plan_edit/time_sheet.h"
#include "translations/tr.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

namespace {

QString timeText(int hour, int minute) {
  return QString::fromStdString(model::PlanModel::twoDigits(hour) + ":" + model::PlanModel::twoDigits(minute));
}

QLabel* heading(const char* key) {
  auto* label = new QLabel(shell::trKey(key));
  label->setStyleSheet(QStringLiteral("color: #888; padding: 12px 16px 4px 16px;"));
  return label;
}

QPushButton* timeRow(const char* key, QObject* owner, core::Rx<int>& hour, core::Rx<int>& minute) {
  auto* row = new QPushButton;
  row->setFlat(true);
  row->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 16px; font-size: 15px;"));
  const QString title = shell::trKey(key);
  const auto show = [row, title, &hour, &minute](int) {
    row->setText(title + QStringLiteral("    ") + timeText(hour.value(), minute.value()) + QStringLiteral("  ›"));
  };
  show(0);
  hour.listen(owner, show);
  minute.listen(owner, show);
  return row;
}

QPushButton* arrowRow(const QString& name) {
  auto* row = new QPushButton;
  row->setObjectName(name);
  row->setFlat(true);
  row->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 16px; font-size: 15px;"));
  return row;
}

// "工作模式" with the mode's name, and for AOV plans "时间间隔" with the interval; both
// follow the editor as the mode or the interval changes.
void addWorkModeRows(QVBoxLayout* column, QObject* owner, AppDevicePlanEditLogic& logic, AppDevicePlanEditState& state) {
  auto* mode = arrowRow(QStringLiteral("planWorkModeRow"));
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  auto* interval = arrowRow(QStringLiteral("planAovIntervalRow"));
  const auto show = [mode, divider, interval, &state](auto&&...) {
    const model::ModelPtr device = state.deviceModel.value();
    if (!device) return;
    const plans::PlanType type = state.planType.value();
    const QString name = plans::WorkModePlanUtils::modeName(type, *device);
    const QString title = shell::trKey("工作模式") + QStringLiteral("    ");
    const QString cut = mode->fontMetrics().elidedText(name, Qt::ElideRight, 260);
    mode->setText(title + cut + QStringLiteral("  ›"));
    mode->setToolTip(name);
    const bool aov = type == plans::PlanType::aov;
    divider->setVisible(aov);
    interval->setVisible(aov);
    const int64_t seconds = plans::WorkModePlanUtils::selectedAovInterval(*device, state.selectedIndexAOV->value());
    interval->setText(shell::trKey("时间间隔") + QStringLiteral("    ") + QString::number(seconds) + QStringLiteral("s  ›"));
  };
  show();
  state.planType.listen(owner, show);
  state.selectedIndexAOV->listen(owner, show);
  QObject::connect(mode, &QPushButton::clicked, owner, [&logic] {
    core::launch(
        [](QPointer<AppDevicePlanEditLogic> editor) -> QCoro::Task<void> {
          co_await editor->workModePlan().clickSelectWorkMode();
        }(core::guard(&logic)),
        "clickSelectWorkMode");
  });
  QObject::connect(interval, &QPushButton::clicked, owner, [&logic] { (void)logic.workModePlan().clickAovInterval(); });
  column->addWidget(mode);
  column->addWidget(divider);
  column->addWidget(interval);
}

}  // namespace

QWidget* AppDevicePlanEditPage::buildLayout() {
  AppDevicePlanEditLogic& logic = controller();
  AppDevicePlanEditState& state = logic.state();
  auto* root = new QWidget;
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);

  column->addLayout(planDialogTitleBar(QStringLiteral("planEditBack")));

  if (plans::isWorkModeType(state.planType.value())) {
    column->addWidget(heading("工作模式"));
    addWorkModeRows(column, this, logic, state);
  }

  column->addWidget(heading("时限"));
  auto* startRow = timeRow("开始时间", this, state.startHour, state.startMinute);
  auto* endRow = timeRow("结束时间", this, state.endHour, state.endMinute);
  startRow->setObjectName(QStringLiteral("planStartRow"));
  endRow->setObjectName(QStringLiteral("planEndRow"));
  connect(startRow, &QPushButton::clicked, this, [this, &logic, &state] { openTimeSheet(this, logic.startEnd(), state, 1); });
  connect(endRow, &QPushButton::clicked, this, [this, &logic, &state] { openTimeSheet(this, logic.startEnd(), state, 0); });
  column->addWidget(startRow);
  column->addWidget(endRow);

  column->addWidget(heading("一周中的几天"));
  auto* chips = new QWidget;
  chips->setFixedHeight(state.isFoldingScreenMode ? 100 : 50);
  auto* chipRow = new QHBoxLayout(chips);
  std::vector<QPushButton*> chipButtons;
  for (const QString& label : state.normalWeeks) {
    auto* chip = new QPushButton(label);
    chip->setObjectName(QStringLiteral("weekChip"));
    chip->setFixedSize(52, 52);
    connect(chip, &QPushButton::clicked, this, [&logic, label] { logic.weekWidgets().selectWeeks(label); });
    chipRow->addWidget(chip);
    chipButtons.push_back(chip);
  }
  const auto paintChips = [chipButtons, &state](const std::vector<QString>& chosen) {
    for (size_t i = 0; i < chipButtons.size(); ++i) {
      const bool on = std::find(chosen.begin(), chosen.end(), state.normalWeeks[i]) != chosen.end();
      chipButtons[i]->setProperty("selected", on);
      chipButtons[i]->setStyleSheet(
          on ? QStringLiteral("background: #1e88e5; color: white; border-radius: 26px; border: 1px solid #1e88e5;")
             : QStringLiteral("background: white; color: #333; border-radius: 26px; border: 1px solid #bbb;"));
    }
  };
  paintChips(state.selectedWeeks.value());
  state.selectedWeeks.listen(this, paintChips);
  column->addWidget(chips);
  if (!state.isAdd) {
    auto* remove = new QPushButton(QStringLiteral("🗑  ") + shell::trKey("删除此计划"));
    remove->setObjectName(QStringLiteral("planDelete"));
    remove->setFlat(true);
    remove->setFixedHeight(50);
    remove->setStyleSheet(QStringLiteral("text-align: left; padding: 0 16px; color: #e53935; font-size: 18px;"));
    connect(remove, &QPushButton::clicked, this, [&logic] {
      core::launch(
          [](QPointer<AppDevicePlanEditLogic> editor) -> QCoro::Task<void> {
            (void)co_await editor->deletePlan().deleteClick();
          }(core::guard(&logic)),
          "deletePlan");
    });
    column->addWidget(remove);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
  }
  column->addStretch();

  auto* save = new QPushButton;
  save->setObjectName(QStringLiteral("planSave"));
  save->setFixedHeight(48);
  save->setStyleSheet(QStringLiteral("background: #1e88e5; color: white; border-radius: 8px; font-size: 16px;"));
  const auto showSave = [save](bool loading) {
    save->setText(loading ? QStringLiteral("…") : shell::trKey("存储"));
    save->setEnabled(!loading);
  };
  showSave(state.saveLoading.value());
  state.saveLoading.listen(this, showSave);
  connect(save, &QPushButton::clicked, this, [&logic] {
    core::launch(
        [](QPointer<AppDevicePlanEditLogic> editor) -> QCoro::Task<void> {
          const bool stored = co_await editor->planEditSave();
          CORE_GUARD_OR_RETURN(editor);
          if (!stored) co_return;
          // The dialog closes first; the toast shows over the window.
          widgets::dialogPageBack();
          const QString saved = shell::trKey("设置保存成功");  // no temporary inside co_await
          co_await core::CustomeToast::success(nullptr, saved);
        }(core::guard(&logic)),
        "planEditSave");
  });
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(16, 8, 16, 16);
  bar->addWidget(save);
  column->addLayout(bar);
  return root;
}

}  // namespace pages
