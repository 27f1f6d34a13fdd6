/*
 * Builds two bottom dialogs for timed full colour: a sheet that chooses between the camera's night
 * and a custom period, and a dialog with two hour wheels. The choice and the hours live in the
 * shared VideoManageLogic and not in the widgets: taps and wheel moves go to the logic, and
 * listeners on its values update the labels. Confirming the sheet starts determine(); confirming
 * the hours only checks them and selects the custom period. The logic is held by reference and
 * must outlive both dialogs.
 */
#include "pages/app_device_setting/widgets/video_manage/timing_sheet.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/video_manage/full_colour_texts.h"
#include "translations/tr.h"
#include "widgets/controls/wheel_step_picker.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {

namespace {

constexpr int kSheetRadius = 16;
// Height of one wheel item; the wheels ask for room for five, that is 200.
constexpr int kWheelItemExtent = 40;

using app_device_setting::TapArea;

// The sheet's column: its content widget, at least 420 wide.
QVBoxLayout* sheetColumn(QWidget*& content) {
  // Handed back through the reference, because the caller needs the column to fill and the widget
  // for setContent().
  content = new QWidget;
  content->setMinimumWidth(420);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 16);
  column->setSpacing(0);
  return column;
}

// Works for the radio marks, which have no style sheet; labels styled by a sheet go through
// recolour().
void paint(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

// A sheet label's colour (the dialog labels carry their look in a style sheet).
void recolour(QLabel* label, int pixelSize, const QColor& colour) {
  // setStyleSheet() replaces the whole sheet, so the font size is written again with every colour
  // or the label would lose it.
  label->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; color: %2; background: transparent; }")
                           .arg(pixelSize)
                           .arg(colour.name(QColor::HexArgb)));
}

QLabel* radioMark() {
  auto* mark = new QLabel;
  QFont font = mark->font();
  font.setPixelSize(20);
  mark->setFont(font);
  // A fixed width keeps the marks of both rows in line and stops the texts from shifting when the
  // glyph changes.
  mark->setFixedWidth(26);
  return mark;
}

// Changes glyph and colour together, so a mark cannot show the filled circle in the colour of the
// empty one.
void setRadio(QLabel* mark, bool on, const QColor& primary, const QColor& off) {
  mark->setText(on ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"));
  paint(mark, on ? primary : off);
}

// Puts the stretch between the two widgets, which pushes them to opposite edges.
QWidget* sheetHeader(QPushButton* left, QWidget* right) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 8, 16, 8);
  row->addWidget(left);
  row->addStretch(1);
  row->addWidget(right);
  return header;
}

}  // namespace

// The full window width up to 600: a window of 480 gives 480, one of 1024 gives 600.
int sheetWidth(const QRect& area) { return std::min(area.width(), 600); }

// Lays out the two rows first, then connects the buttons and listeners, and fills the texts with
// refresh() at the end, when all labels exist. The rows write only full_color_select; the marks
// change when the listener reports the new value.
TimingSheet::TimingSheet(QWidget* host, VideoManageLogic& logic)
    : AnswerDialog(host, Outside::closes, Placement::bottom), logic_(logic) {
  setObjectName(QStringLiteral("timingSheet"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  QWidget* content = nullptr;
  auto* column = sheetColumn(content);

  auto* title = widgets::styledLabel(shell::trKey("选择定时"), {18, true, styles.bodyLarge.colour}, Qt::AlignLeft);
  auto* cancel = widgets::flatButton(shell::trKey("取消"), {16, false, styles.mediumLabel});
  cancel->setObjectName(QStringLiteral("cancel"));
  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 8, 8, 8);
  headerRow->addWidget(title, 1);
  headerRow->addWidget(cancel);
  column->addWidget(header);
  column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));

  const auto textColumn = [](QLabel* top, QLabel* below) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(top);
    texts->addWidget(below);
    return texts;
  };

  // The night-only row: any tap chooses it.
  auto* night = new TapArea([this] { logic_.full_color_select.set(true); });
  night->setObjectName(QStringLiteral("nightOnlyRow"));
  auto* nightRow = new QHBoxLayout(night);
  nightRow->setContentsMargins(16, 12, 16, 12);
  nightTitle_ = widgets::styledLabel(shell::trKey("仅夜间亮灯"), styles.bodyLarge, Qt::AlignLeft);
  // Empty until refresh() finds a device to take the camera's night from.
  nightPeriod_ = widgets::styledLabel(QString(), styles.labelLarge, Qt::AlignLeft);
  nightPeriod_->setObjectName(QStringLiteral("nightOnlyPeriod"));
  nightMark_ = radioMark();
  nightRow->addLayout(textColumn(nightTitle_, nightPeriod_), 1);
  nightRow->addWidget(nightMark_);
  column->addWidget(night);

  // The custom row: the texts open the hours dialog; the mark picks the row, or opens
  // the dialog while no period is stored anywhere.
  auto* custom = new QWidget;
  auto* customRow = new QHBoxLayout(custom);
  customRow->setContentsMargins(16, 12, 16, 12);
  // Covers the texts and the arrow; the mark has a tap area of its own because it acts
  // differently.
  auto* customTexts = new TapArea([this] { core::launch(logic_.customTime(), "custom light hours"); });
  customTexts->setObjectName(QStringLiteral("customPeriodTexts"));
  customTitle_ = widgets::styledLabel(shell::trKey("自定义时间段"), styles.bodyLarge, Qt::AlignLeft);
  customPeriod_ = widgets::styledLabel(QString(), styles.labelLarge, Qt::AlignLeft);
  customPeriod_->setObjectName(QStringLiteral("customPeriod"));
  auto* customTextsLayout = new QHBoxLayout(customTexts);
  customTextsLayout->setContentsMargins(0, 0, 0, 0);
  customTextsLayout->addLayout(textColumn(customTitle_, customPeriod_), 1);
  auto* chevron = widgets::styledLabel(QStringLiteral("\u203A"), {20, false, styles.mediumLabel});
  customTextsLayout->addWidget(chevron);
  customRow->addWidget(customTexts, 1);
  auto* markHolder = new TapArea([this] {
    auto device = logic_.state().device();
    AppDeviceSettingState& state = logic_.state();
    // Both the device's period and the one in the page state must be empty, with start equal to
    // end. A device at 8 and 8 with a state of 20 to 6 counts as stored, so the tap only selects
    // the row. Without a device the result is false and the row is selected as well.
    const bool nothingStored = device && device->full_color_start.value() == device->full_color_end.value() &&
                               state.full_color_start().value() == state.full_color_end().value();
    if (nothingStored) {
      // Selecting the row now would leave a choice without a period, so the hours are asked for
      // first.
      core::launch(logic_.customTime(), "custom light hours");
    } else {
      logic_.full_color_select.set(false);
    }
  });
  markHolder->setObjectName(QStringLiteral("customMark"));
  auto* markLayout = new QHBoxLayout(markHolder);
  markLayout->setContentsMargins(0, 0, 0, 0);
  customMark_ = radioMark();
  markLayout->addWidget(customMark_);
  customRow->addWidget(markHolder);
  column->addWidget(custom);

  auto* confirm = new QPushButton(shell::trKey("确定"));
  confirm->setObjectName(QStringLiteral("confirm"));
  confirm->setMinimumHeight(44);
  confirm->setCursor(Qt::PointingHandCursor);
  confirm->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:22px;"
                                        "font-size:16px;}")
                             .arg(styles.primary.name()));
  auto* confirmRow = new QHBoxLayout;
  confirmRow->setContentsMargins(16, 16, 16, 0);
  confirmRow->addWidget(confirm);
  column->addLayout(confirmRow);

  connect(cancel, &QPushButton::clicked, this, [this] { choose(false); });
  connect(confirm, &QPushButton::clicked, this, [this] {
    // Started but not awaited: the sheet closes at once, whatever the outcome of the command.
    core::launch(logic_.determine(), "timed full colour");
    choose(true);
  });
  // The new value is ignored and refresh() reads everything again, so one generic lambda serves
  // the bool and both hours.
  const auto follow = [this](const auto&) { refresh(); };
  logic_.full_color_select.listen(this, follow);
  logic_.startHour.listen(this, follow);
  logic_.endHour.listen(this, follow);
  // The listeners report changes; this call fills the labels for the values that are already
  // there.
  refresh();
  setContent(content, styles.dialog, kSheetRadius);
}

// Rebuilds both rows from the logic and the device. Exactly one row is highlighted, since both
// take their state from the same flag: `night` for the first, its negation for the second.
void TimingSheet::refresh() {
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto device = logic_.state().device();
  const bool night = logic_.full_color_select.value();
  // Without a device the period texts stay as they are, while colours and marks still follow the
  // choice.
  if (device) {
    nightPeriod_->setText(nightOnlyText(device->full_color_start_hw.value(), device->full_color_end_hw.value()));
    // The wheels' hours win over the device's period as soon as they differ from each other, so a
    // newly chosen period shows before it is sent.
    customPeriod_->setText(customPeriodText(logic_.startHour.value(), logic_.endHour.value(),
                                            device->full_color_start.value(), device->full_color_end.value()));
  }
  recolour(nightTitle_, styles.bodyLarge.pixelSize, night ? styles.primary : styles.bodyLarge.colour);
  recolour(nightPeriod_, styles.labelLarge.pixelSize, night ? styles.primary : styles.mediumLabel);
  recolour(customTitle_, styles.bodyLarge.pixelSize, !night ? styles.primary : styles.bodyLarge.colour);
  recolour(customPeriod_, styles.labelLarge.pixelSize, !night ? styles.primary : styles.mediumLabel);
  setRadio(nightMark_, night, styles.primary, styles.mediumLabel);
  setRadio(customMark_, !night, styles.primary, styles.mediumLabel);
}

// Creates the wheels on the logic's scroll controllers, places them on the current hours and only
// then listens to them. The controllers are dereferenced without a check, so the logic must have
// them ready before this dialog is built.
HoursDialog::HoursDialog(QWidget* host, VideoManageLogic& logic)
    : AnswerDialog(host, Outside::closes, Placement::bottom), logic_(logic) {
  setObjectName(QStringLiteral("hoursDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  QWidget* content = nullptr;
  auto* column = sheetColumn(content);
  auto* cancel = widgets::flatButton(shell::trKey("取消"), {16, false, styles.mediumLabel});
  cancel->setObjectName(QStringLiteral("cancel"));
  auto* confirm = widgets::flatButton(shell::trKey("确定"), {16, false, styles.primary});
  confirm->setObjectName(QStringLiteral("confirm"));
  column->addWidget(sheetHeader(cancel, confirm));
  column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));

  QStringList items;
  for (int hourOfDay : logic_.startList.value()) items << hourItemText(hourOfDay);
  QStringList endItems;
  for (int hourOfDay : logic_.endList.value()) endItems << hourItemText(hourOfDay);

  auto* wheels = new QHBoxLayout;
  wheels->setContentsMargins(16, 8, 16, 0);
  // Builds one titled wheel and adds it to the row; `beside` is an optional widget to the left of
  // the wheel. The picker is returned so that it can be positioned and listened to below.
  const auto wheelColumn = [&](const char* key, widgets::FixedExtentScrollController& controller,
                               const QStringList& labels, const char* name, QWidget* beside) {
    auto* box = new QVBoxLayout;
    box->addWidget(widgets::styledLabel(shell::trKey(key), styles.labelLarge));
    auto* picker = new widgets::FixedExtentPicker(labels, kWheelItemExtent, controller);
    picker->setObjectName(QString::fromLatin1(name));
    // Shares the picker's controller, so both work on the same wheel position.
    auto* stepper = new widgets::WheelStepPicker(picker, controller, static_cast<int>(labels.size()), true);
    stepper->setMinimumHeight(kWheelItemExtent * 5);
    auto* line = new QHBoxLayout;
    if (beside) line->addWidget(beside);
    line->addWidget(stepper, 1);
    box->addLayout(line);
    wheels->addLayout(box, 1);
    return picker;
  };
  nextDay_ = widgets::styledLabel(shell::trKey("次日"), {14, false, styles.primary});
  nextDay_->setObjectName(QStringLiteral("nextDay"));
  // Opacity is used in place of hiding because a hidden label gives up its place in the layout,
  // and the end wheel would move sideways. The label takes ownership of the effect.
  nextDay_->setGraphicsEffect(new QGraphicsOpacityEffect(nextDay_));
  auto* startPicker = wheelColumn("开始", *logic_.startController(), items, "startWheel", nullptr);
  auto* endPicker = wheelColumn("结束", *logic_.endController(), endItems, "endWheel", nextDay_);
  column->addLayout(wheels);

  // The hour serves as the item index, so the lists must run from 0 in steps of one: hour 8 has to
  // be item 8. Jumping before the listeners are attached keeps this first placement from being
  // reported to the logic as a user's choice.
  startPicker->jumpToItem(static_cast<int>(logic_.startHour.value()));
  endPicker->jumpToItem(static_cast<int>(logic_.endHour.value()));
  // Each move reaches the logic immediately, so confirm() has no wheel to read and compares the
  // logic's hours.
  startPicker->selectedItemChanged.listen(this, [this](int item) { logic_.selectedStartHourItem(item); });
  endPicker->selectedItemChanged.listen(this, [this](int item) { logic_.selectedEndMinuteItem(item); });
  const auto nextDay = [this](const auto&) {
    // 20 to 8 shows the label and 8 to 20 does not. Equal hours hide it too, and confirm() refuses
    // them. The cast relies on the effect set above being the label's only one.
    static_cast<QGraphicsOpacityEffect*>(nextDay_->graphicsEffect())
        ->setOpacity(logic_.endHour.value() < logic_.startHour.value() ? 1.0 : 0.0);
  };
  logic_.startHour.listen(this, nextDay);
  logic_.endHour.listen(this, nextDay);
  // Sets the first state; the argument is ignored.
  nextDay(0);

  connect(cancel, &QPushButton::clicked, this, [this] { choose(false); });
  connect(confirm, &QPushButton::clicked, this, [this] { this->confirm(); });
  setContent(content, styles.dialog, kSheetRadius);
}

// Accepts the hours only when they differ, since an equal start and end stands for an unset period
// elsewhere. On refusal the dialog stays open with the wheels where they are.
void HoursDialog::confirm() {
  if (logic_.startHour.value() == logic_.endHour.value()) {
    app_device_setting::settingSnack(shell::trNoop("开始时间不能等于结束时间"));
    return;
  }
  // Set before the answer is given, so whoever waits for the dialog already finds the custom
  // period selected. An open timing sheet listens to this value and moves its mark.
  logic_.full_color_select.set(false);
  choose(true);
}

}  // namespace pages
