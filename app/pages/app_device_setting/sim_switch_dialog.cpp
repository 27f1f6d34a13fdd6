/*
 * Shows the SIM values of the page state as a list of options and turns a click on one into a
 * switch request. The constructor builds the fixed frame and subscribes to the flags, slot numbers
 * and operator names; a change of one of them discards the options and builds new ones, so no
 * option is updated in place. The event filter passes the clicked option's value to the SIM logic,
 * whose progress comes back through the same state. The opening coroutine starts the reads first,
 * so results may arrive while the dialog is already open.
 */
#include "pages/app_device_setting/sim_switch_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {
namespace sim_switch_dialog {

// Dynamic property that carries an option's slot value from buildOption() to eventFilter() and
// optionOf().
constexpr const char* kValueProperty = "simValue";
constexpr int kGap = 10;

QLabel* line(const QString& text, int pixelSize, bool semiBold, const QColor& colour) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  if (semiBold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
  return label;
}

}  // namespace sim_switch_dialog

using namespace sim_switch_dialog;

SimSwitchDialog::SimSwitchDialog(QWidget* host, AppDeviceSettingState& state, DoubleSimLogic& sim)
    : AnswerDialog(host, Outside::closes), state_(state), sim_(sim) {
  setObjectName(QStringLiteral("simSwitchDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 12, 0, 16);
  column->setSpacing(8);
  auto* titleRow = new QHBoxLayout;
  titleRow->setContentsMargins(20, 0, 12, 0);
  auto* title = widgets::styledLabel(shell::trKey("网络设置"), styles.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
  title->setObjectName(QStringLiteral("dialogTitle"));
  titleRow->addWidget(title, 1);
  auto* close = widgets::flatButton(QStringLiteral("✕"), {18, false, styles.mediumLabel}, 32);
  close->setObjectName(QStringLiteral("closeSimSwitch"));
  close->setToolTip(shell::trKey("关闭"));
  titleRow->addWidget(close);
  column->addLayout(titleRow);
  connect(close, &QPushButton::clicked, this, [this] { choose(false); });
  column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  // The list may take 72 % of the host's height within 360 to 620: a host 800 high gives 576, one
  // 400 high gives 360 and one 1000 high gives 620.
  const int high = std::clamp(int(host->height() * 0.72), 360, 620);
  scroll->setMaximumHeight(high);
  scroll->setMinimumHeight(std::min(high, 260));
  auto* holder = new QWidget;
  options_ = new QVBoxLayout(holder);
  options_->setContentsMargins(16, 16, 16, 16);
  options_->setSpacing(0);
  scroll->setWidget(holder);
  column->addWidget(scroll);
  setContent(content, styles.dialog, 10);

  for (core::Rx<bool>* flag : {&state_.simStatusLoading, &state_.simSwitching, &state_.isShowSim1, &state_.isShowSim2})
    flag->listen(this, [this](const auto&) { showOptions(); });
  for (core::Rx<int>* value : {&state_.currentSelectedSim, &state_.switchingSim})
    value->listen(this, [this](const auto&) { showOptions(); });
  for (core::Rx<std::string>* name : {&state_.simOperator1, &state_.simOperator2})
    name->listen(this, [this](const auto&) { showOptions(); });
  // The dialog holds the SIM logic by reference, so it closes when that object is destroyed; a
  // later click would otherwise use a dead object.
  connect(&sim_, &QObject::destroyed, this, [this] { reject(); });
  showOptions();
}

int SimSwitchDialog::cardWidth(const QRect& area) const {
  // 34 % of the area, held between 420 and 560, but leaving 20 free: 1600 gives 544, 1000 gives
  // 420, and a narrow 400 gives 380. The inner maximum avoids a negative width.
  return std::min(std::clamp(int(area.width() * 0.34), 420, 560), std::max(0, area.width() - 20));
}

void SimSwitchDialog::showOptions() {
  // takeAt() hands over the layout item, which is deleted here, but the widget is only scheduled
  // for deletion: a click can change the state and lead here while that option's event is still
  // being handled.
  while (QLayoutItem* item = options_->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  std::vector<QWidget*> entries;
  // The busy bar appears only while no active SIM is known (0). A later read keeps the list as it
  // is and merely greys the options.
  if (state_.simStatusLoading.value() && state_.currentSelectedSim.value() == 0) {
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("simStatusLoading"));
    bar->setRange(0, 0);
    bar->setMaximumHeight(3);
    bar->setTextVisible(false);
    entries.push_back(bar);
  }
  // Without an operator name the slot's own label becomes the title and so appears twice, as title
  // and subtitle.
  const auto nameOr = [](const std::string& name, const char* fallback) {
    return name.empty() ? QString::fromLatin1(fallback) : QString::fromStdString(name);
  };
  if (state_.isShowSim1.value()) entries.push_back(buildOption(1, nameOr(state_.simOperator1.value(), "SIM 1"), "SIM 1"));
  if (state_.isShowSim2.value()) entries.push_back(buildOption(2, nameOr(state_.simOperator2.value(), "SIM 2"), "SIM 2"));
  // Added whatever the slots hold, so the list is never empty.
  entries.push_back(buildOption(DoubleSimLogic::kAutomatic, shell::trKey("自动"),
                                shell::trKey("无网络时，将自动选择网络信号强的SIM卡")));
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) options_->addSpacing(kGap);
    options_->addWidget(entries[i]);
  }
  // Takes up the spare height, keeping the options together at the top.
  options_->addStretch(1);
}

QWidget* SimSwitchDialog::buildOption(int value, const QString& title, const QString& subtitle) {
  const auto& theme = widgets::currentTheme();
  const QColor primary = widgets::colourOf(theme.primary);
  const QColor disabledColour = widgets::colourOf(theme.outline);
  const QColor heading = widgets::colourOf(theme.onSurface);
  const bool selected = state_.currentSelectedSim.value() == value;
  // During a switch from slot 1 to slot 2 the current value is still 1: option 1 keeps its filled
  // dot, option 2 gets the spinner, and the icons and texts of all options are grey.
  const bool switchingHere = state_.simSwitching.value() && state_.switchingSim.value() == value;
  const bool disabled = state_.simSwitching.value() || state_.simStatusLoading.value();
  auto* option = new QWidget;
  option->setObjectName(QStringLiteral("simOption"));
  option->setProperty(kValueProperty, value);
  option->setAttribute(Qt::WA_StyledBackground);
  // The selector by object name keeps the background and the rounding off the labels inside the
  // option.
  option->setStyleSheet(QStringLiteral("#simOption { background: %1; border-radius: 8px; }")
                            .arg(theme.isDark() ? QStringLiteral("#3A3A3A") : QStringLiteral("#F2F2F2")));
  option->setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(option);
  row->setContentsMargins(14, 10, 14, 10);
  const QColor iconColour = disabled ? disabledColour : selected ? primary : heading;
  auto* icon = line(value == DoubleSimLogic::kAutomatic ? QStringLiteral("⟳") : value == 1 ? QStringLiteral("▣")
                                                                                            : QStringLiteral("□"),
                    22, false, iconColour);
  icon->setFixedWidth(28);
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(line(title, 15, true, disabled ? disabledColour : heading));
  auto* sub = line(subtitle, 12, false, disabled ? disabledColour : widgets::colourOf(theme.onSurfaceVariant));
  sub->setWordWrap(true);
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  if (switchingHere) {
    row->addWidget(new widgets::ProgressSpinner(22));
  } else {
    row->addWidget(line(selected ? QStringLiteral("●") : QStringLiteral("○"), 20, false, selected ? primary : disabledColour));
  }
  // Lets the dialog handle the clicks, so an option can be a plain widget without a class of its
  // own.
  option->installEventFilter(this);
  return option;
}

bool SimSwitchDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    auto* option = qobject_cast<QWidget*>(watched);
    if (option && option->objectName() == QLatin1String("simOption")) {
      // A disabled option is only drawn grey and still receives clicks, so the state is tested
      // here again. The release is consumed either way.
      if (!state_.simSwitching.value() && !state_.simStatusLoading.value())
        core::launch(sim_.changeCurrentSim(option->property(kValueProperty).toInt()), "SIM switch");
      return true;
    }
  }
  return AnswerDialog::eventFilter(watched, event);
}

QWidget* SimSwitchDialog::optionOf(int value) const {
  // Gaps and the final stretch have no widget, and the busy bar fails the name test. Searching the
  // layout also leaves out discarded options that still wait for deletion.
  for (int i = 0; i < options_->count(); ++i)
    if (QWidget* option = options_->itemAt(i)->widget();
        option && option->objectName() == QLatin1String("simOption") && option->property(kValueProperty).toInt() == value)
      return option;
  return nullptr;
}

// State and SIM logic are held by reference across the wait, so both must outlive the dialog.
QCoro::Task<void> _showSimSwitchDialog(QWidget* context, AppDeviceSettingState& state, DoubleSimLogic& sim) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return;
  // Started only once a host is found, so no request goes out when no dialog can be shown. The
  // dialog's listeners pick up results that arrive later.
  core::launch(sim.refreshDoubleSimCardInfo(1), "SIM slot 1");
  core::launch(sim.refreshDoubleSimCardInfo(2), "SIM slot 2");
  core::launch(sim.refreshDoubleSimStatus(), "current SIM");
  (void)co_await widgets::askDialog<bool>(new SimSwitchDialog(host, state, sim), context);
}

}  // namespace pages
