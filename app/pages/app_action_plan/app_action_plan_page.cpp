/*
 * Builds the plan dialog's widget tree over the controller's state and repaints it as that state
 * changes. Each changing piece follows one pattern: a small function paints it from the current
 * value, then listens to the Rx fields it depends on. Input goes the other way: wheels and chips
 * call the controller's parts, while the save and delete buttons start coroutines on them. Some
 * choices, such as whether a delete button exists, are made once per build, so the controller must
 * have loaded its arguments before buildLayout() runs.
 */
#include "pages/app_action_plan/app_action_plan_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

namespace {

// Height of one wheel row in pixels. The selection band uses the same value, so it frames exactly
// one row.
constexpr int kItemExtent = 45;
constexpr int kWheelWidth = 40;
// Shows about four rows: 200 / 45 is 4.4. The centred band covers 77.5 to 122.5.
constexpr int kPickerHeight = 200;

QString twoDigits(int value) { return QString::fromStdString(model::PlanModel::twoDigits(value)); }

// The controller is taken by reference and used by both the picker and the stepper around it, so
// it must outlive the returned widget. The object name goes on the inner picker, not on the
// stepper that is returned.
QWidget* wheel(const std::vector<int>& values, widgets::FixedExtentScrollController& controller,
               std::function<void(int)> onSelected, QObject* owner, const char* name) {
  QStringList texts;
  for (int v : values) texts << twoDigits(v);
  auto* picker = new widgets::FixedExtentPicker(texts, kItemExtent, controller);
  picker->setObjectName(QString::fromLatin1(name));
  picker->selectedItemChanged.listen(owner, std::move(onSelected));
  auto* step = new widgets::WheelStepPicker(picker, controller, static_cast<int>(values.size()), true);
  step->setFixedWidth(kWheelWidth);
  return step;
}

// "开启时间: 08:00" at the left, "结束时间: 09:30" at the right, following the wheels.
QWidget* timeLine(AppActionPlanState& state, QObject* owner, const QColor& text) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(20, 12, 20, 12);
  auto* start = new QLabel;
  auto* end = new QLabel;
  start->setObjectName(QStringLiteral("actionPlanStart"));
  end->setObjectName(QStringLiteral("actionPlanEnd"));
  for (auto* label : {start, end}) label->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(text.name()));
  // The int is the new value of whichever field fired and is ignored: all four fields are read
  // again, so one function can serve every listener.
  const auto show = [start, end, &state](int) {
    start->setText(shell::trKey("开启时间") + QStringLiteral(": ") + twoDigits(state.startHour.value()) +
                   QStringLiteral(":") + twoDigits(state.startMinute.value()));
    end->setText(shell::trKey("结束时间") + QStringLiteral(": ") + twoDigits(state.endHour.value()) +
                 QStringLiteral(":") + twoDigits(state.endMinute.value()));
  };
  show(0);
  for (auto* value : {&state.startHour, &state.startMinute, &state.endHour, &state.endMinute}) value->listen(owner, show);
  row->addWidget(start);
  row->addStretch();
  row->addWidget(end);
  return line;
}

}  // namespace

// Returns a root without a parent, so the caller takes it over. The lambdas keep references to the
// controller, its state and its picker part, which must therefore outlive the widgets.
QWidget* AppActionPlanPage::buildLayout() {
  AppActionPlanLogic& logic = controller();
  AppActionPlanState& state = logic.state();
  const shell::AppThemeData theme = currentTheme();
  const QColor text = colourOf(theme.onSurface);
  const QColor primary = colourOf(theme.primary);
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("actionPlanPage"));
  root->setAttribute(Qt::WA_StyledBackground);
  // The selector names the object, so the background stays on the root. A bare "background" rule
  // would cascade to every child widget.
  root->setStyleSheet(QStringLiteral("QWidget#actionPlanPage { background: %1; }").arg(colourOf(theme.scaffoldBackground).name()));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 16);

  // Title bar: back, title, save.
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 4, 8, 4);
  auto* back = new QPushButton(QStringLiteral("‹"));
  back->setObjectName(QStringLiteral("actionPlanBack"));
  back->setFlat(true);
  back->setFixedSize(48, 40);
  back->setStyleSheet(QStringLiteral("font-size: 24px; color: %1;").arg(text.name()));
  connect(back, &QPushButton::clicked, this, [] { widgets::dialogPageBack(); });
  auto* title = new QLabel(shell::trKey("定时计划"));
  title->setObjectName(QStringLiteral("actionPlanTitle"));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(text.name()));
  auto* save = new QPushButton;
  save->setObjectName(QStringLiteral("actionPlanSave"));
  save->setFlat(true);
  save->setFixedSize(48, 40);
  save->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(primary.name()));
  // Disabling the button while a save runs keeps a second click from starting another one.
  const auto showSave = [save](bool loading) {
    save->setText(loading ? QStringLiteral("…") : shell::trKey("存储"));
    save->setEnabled(!loading);
  };
  showSave(state.saveLoading.value());
  state.saveLoading.listen(this, showSave);
  connect(save, &QPushButton::clicked, this, [&logic] {
    // The coroutine lambda captures nothing and takes the guarded pointer as a parameter.
    // Parameters are copied into the coroutine frame, whereas captures would live in the temporary
    // lambda and dangle after the first suspension.
    core::launch(
        [](QPointer<AppActionPlanLogic> page) -> QCoro::Task<void> { (void)co_await page->saveButton().save(); }(
            core::guard(&logic)),
        "actionPlanSave");
  });
  bar->addWidget(back);
  // The title takes all the spare width. As the buttons beside it are both 48 wide, it stays
  // centred in the bar.
  bar->addWidget(title, 1);
  bar->addWidget(save);
  column->addLayout(bar);

  column->addWidget(timeLine(state, this, text));

  // The wheels on a card, the selection band across their middle, "次日" over it.
  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("actionPlanPicker"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setFixedHeight(kPickerHeight);
  card->setStyleSheet(QStringLiteral("QWidget#actionPlanPicker { background: %1; border-radius: 8px; }")
                          .arg(colourOf(theme.cardColor).name()));
  auto* band = new QWidget;
  band->setObjectName(QStringLiteral("actionPlanBand"));
  band->setAttribute(Qt::WA_StyledBackground);
  band->setFixedHeight(kItemExtent);
  band->setStyleSheet(QStringLiteral("QWidget#actionPlanBand { background: %1; border-radius: 6px; }")
                          .arg(colourOf(theme.primaryContainer).name()));
  // The band and the wheels share the card's one cell: the band behind, across the middle.
  auto* layers = new QGridLayout(card);
  layers->setContentsMargins(8, 0, 8, 0);
  // Added before the wheels, so it lies beneath them: Qt paints later siblings on top.
  layers->addWidget(band, 0, 0, Qt::AlignVCenter);
  auto* wheels = new QHBoxLayout;
  wheels->setContentsMargins(0, 0, 0, 0);
  // Attached to the card's layout before it is filled, so each widget added below becomes a child
  // of the card at once. Showing the next-day label then cannot open it as a window of its own.
  layers->addLayout(wheels, 0, 0);
  PickerTimeLogic& picker = logic.pickerTime();
  wheels->addStretch();
  // The callback receives an item index, which the picker part turns into a change of the state;
  // the time line and the next-day mark follow from there.
  wheels->addWidget(wheel(state.hours, picker.startHourController, [&picker](int i) { picker.selectedStartHourItem(i); }, this, "startHourWheel"));
  wheels->addWidget(wheel(state.minutes, picker.startMinuteController, [&picker](int i) { picker.selectedStartMinuteItem(i); }, this, "startMinuteWheel"));
  auto* nextDay = new QLabel(shell::trKey("次日"));
  nextDay->setObjectName(QStringLiteral("actionPlanNextDay"));
  nextDay->setAlignment(Qt::AlignCenter);
  nextDay->setFixedWidth(80);
  nextDay->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(primary.name()));
  wheels->addWidget(nextDay);
  wheels->addWidget(wheel(state.hours, picker.endHourController, [&picker](int i) { picker.selectedEndHourItem(i); }, this, "endHourWheel"));
  wheels->addWidget(wheel(state.minutes, picker.endMinuteController, [&picker](int i) { picker.selectedEndMinuteItem(i); }, this, "endMinuteWheel"));
  wheels->addStretch();
  // Each build puts the wheels at the current values.
  picker.startHourController.jumpToItem(state.startHour.value());
  // The time itself serves as the item index, so the value lists must count up from 0 in steps of
  // one: a start of 08:30 puts its wheels at items 8 and 30.
  picker.startMinuteController.jumpToItem(state.startMinute.value());
  picker.endHourController.jumpToItem(state.endHour.value());
  picker.endMinuteController.jumpToItem(state.endMinute.value());
  // Kept in its place while hidden, so the wheels do not move.
  QSizePolicy keep = nextDay->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  nextDay->setSizePolicy(keep);
  // Whether the end falls on the next day depends on the times as a pair, so a change to any of
  // the four fields asks again.
  const auto showNextDay = [nextDay, &picker](int) { nextDay->setVisible(picker.isNextDay()); };
  showNextDay(0);
  for (auto* value : {&state.startHour, &state.startMinute, &state.endHour, &state.endMinute}) value->listen(this, showNextDay);
  auto* cardRow = new QHBoxLayout;
  cardRow->setContentsMargins(16, 0, 16, 0);
  cardRow->addWidget(card);
  column->addLayout(cardRow);

  // The weekday chips, four to a row, each twice as wide as high.
  auto* chips = new QWidget;
  // After the 16 px margins above and below, 168 or 118 px are left for two rows of 48 px chips.
  chips->setFixedHeight(state.isFoldingScreenMode ? 200 : 150);
  auto* grid = new QGridLayout(chips);
  grid->setContentsMargins(16, 16, 16, 16);
  std::vector<QPushButton*> chipButtons;
  for (size_t i = 0; i < state.normalWeeks.size(); ++i) {
    const QString label = state.normalWeeks[i];
    auto* chip = new QPushButton(label);
    chip->setObjectName(QStringLiteral("actionPlanChip"));
    chip->setFixedSize(96, 48);
    // The label is captured by value because the loop's copy ends with each pass. It is the same
    // translated text that selectedWeeks holds.
    connect(chip, &QPushButton::clicked, this, [&logic, label] { logic.weekWidget().selectWeeks(label); });
    // Seven labels fill two rows: index 3 lands in row 0, column 3, and index 5 in row 1, column
    // 1.
    grid->addWidget(chip, static_cast<int>(i / 4), static_cast<int>(i % 4));
    chipButtons.push_back(chip);
  }
  // %1 stands for both background and border, so two arguments fill three places.
  const QString on = QStringLiteral("background: %1; color: %2; border: 1px solid %1; border-radius: 8px;")
                         .arg(primary.name(), colourOf(theme.onPrimary).name());
  const QString off = QStringLiteral("background: transparent; color: %1; border: 1px solid %2; border-radius: 8px;")
                          .arg(text.name(), colourOf(theme.outline).name());
  // Chip i belongs to normalWeeks[i], so that list must not change its order or length once the
  // chips exist. The button list is copied into the lambda because it is local to this build.
  const auto paintChips = [chipButtons, &state, on, off](const std::vector<QString>& chosen) {
    for (size_t i = 0; i < chipButtons.size(); ++i) {
      const bool lit = std::find(chosen.begin(), chosen.end(), state.normalWeeks[i]) != chosen.end();
      chipButtons[i]->setProperty("selected", lit);
      // The colours come from swapping the whole style sheet, not from a selector on the
      // "selected" property, so no repolish is needed.
      chipButtons[i]->setStyleSheet(lit ? on : off);
    }
  };
  paintChips(state.selectedWeeks.value());
  state.selectedWeeks.listen(this, paintChips);
  column->addWidget(chips);
  column->addStretch();

  // Read once per build: a plan being added gets no delete button, and a later change of isAdd
  // does not create one.
  if (!state.isAdd) {
    auto* remove = new QPushButton;
    remove->setObjectName(QStringLiteral("actionPlanDelete"));
    remove->setFixedHeight(48);
    remove->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-size: 16px;")
                              .arg(colourOf(theme.error).name(), colourOf(theme.onError).name()));
    const auto showDelete = [remove](bool loading) {
      remove->setText(loading ? QStringLiteral("…") : shell::trKey("删除计划"));
      remove->setEnabled(!loading);
    };
    showDelete(state.deleteLoading.value());
    state.deleteLoading.listen(this, showDelete);
    // Same form as the save button: the pointer travels as a coroutine parameter, not as a
    // capture.
    connect(remove, &QPushButton::clicked, this, [&logic] {
      core::launch(
          [](QPointer<AppActionPlanLogic> page) -> QCoro::Task<void> {
            (void)co_await page->deleteButton().deleteClick();
          }(core::guard(&logic)),
          "actionPlanDelete");
    });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(remove);
    column->addLayout(row);
  }
  return root;
}

}  // namespace pages
