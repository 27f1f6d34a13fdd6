/*
 * Draws the column beside the grid editor: sensor chips, the live picture switch, the painted-cell
 * counter, the paint and erase modes, and the clear and restore buttons. The panel keeps no
 * editing state of its own; clicks call the state, and refresh reads everything back from it. It
 * does not listen to the state itself, so its owner must call refresh after a change, as the
 * dialog's redraw does. The state and the background are held by reference and must outlive the
 * panel's use of them.
 */
#include "pages/app_device_monitor/detection_area/detection_area_side_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/app_device_monitor/detection_area/detection_area_state.h"
#include "pages/chrome/text_marquee.h"
#include "pages/chrome/theme_access.h"
#include "pages/live_background/live_picture_background.h"
#include "pages/live_background/live_picture_switch_row.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {
namespace {

constexpr MarqueeTiming kHintTiming{std::chrono::milliseconds(3000), std::chrono::milliseconds(800),
                                    std::chrono::milliseconds(800)};

QPushButton* panelButton(const char* name, const QString& text) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(36);
  return button;
}

}  // namespace

// The text goes to the base class, which provides text(); the icon is a plain string drawn by
// paintEvent in a larger font.
ModeButton::ModeButton(QString icon, QString text, QWidget* parent) : QAbstractButton(parent), icon_(std::move(icon)) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(44);
  setMaximumHeight(44);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ModeButton::setSelected(bool selected) {
  // refresh calls this on every pass, so an unchanged value must not cause a repaint.
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void ModeButton::paintEvent(QPaintEvent*) {
  const shell::AppThemeData theme = currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor primary = colourOf(theme.primary);
  // A selected button uses the primary colour for fill, border and text, with the fill thinned to
  // 12 percent so that the text stays readable on it.
  QColor fill = selected_ ? primary : colourOf(theme.cardColor);
  if (selected_) fill.setAlphaF(0.12);
  const QColor border = selected_ ? primary : colourOf(theme.dividerColor);
  QColor ink = selected_ ? primary : palette().color(QPalette::WindowText);
  // Only the icon and text fade when disabled; the frame and fill still show which mode is chosen.
  if (!isEnabled()) ink.setAlphaF(0.4);
  painter.setPen(QPen(border, 1));
  painter.setBrush(fill);
  // The half-pixel inset puts the centre of the 1-pixel pen inside the widget, so the border is
  // not cut at the edges.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  QFont iconFont = font();
  iconFont.setPixelSize(18);
  const QFontMetrics iconMetrics(iconFont);
  const QFontMetrics textMetrics(font());
  const int gap = 6;
  const int iconWidth = iconMetrics.horizontalAdvance(icon_);
  // Shortens the text to what is left after the icon, the gap and 16 pixels of margin. A width of
  // 140 with an 18-pixel icon leaves 100; in a very narrow button the limit stops at 0 instead of
  // going negative.
  const QString shown = textMetrics.elidedText(text(), Qt::ElideRight, std::max(0, width() - iconWidth - gap - 16));
  const int total = iconWidth + gap + textMetrics.horizontalAdvance(shown);
  // Icon and text are centred as one block: with 18 + 6 + 40 = 64 pixels in a width of 140, it
  // starts at 38.
  const int left = (width() - total) / 2;
  painter.setPen(ink);
  painter.setFont(iconFont);
  painter.drawText(QRect(left, 0, iconWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, icon_);
  painter.setFont(font());
  // The rectangle may reach past the right edge, since the text is left-aligned and already
  // shortened to fit.
  painter.drawText(QRect(left + iconWidth + gap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

DetectionAreaSidePanel::DetectionAreaSidePanel(DetectionAreaDialogState& state, LivePictureBackground& background,
                                               QWidget* parent)
    : QWidget(parent), state_(state), background_(background) {
  setObjectName(QStringLiteral("detectionAreaSidePanel"));
  setFixedWidth(290);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* title = new QLabel(shell::trKey("默认全部区域报警"));
  title->setObjectName(QStringLiteral("detectionAreaPanelTitle"));
  title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  column->addWidget(title);
  auto* hintLine = new QLabel(shell::trKey("不需要侦测的区域请涂盖,被涂盖的区域,摄像机不再进行运动侦测和报警推送,"));
  hintLine->setObjectName(QStringLiteral("detectionAreaPanelHint"));
  hintLine->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  // The hint is a single line too long for the fixed width of 290, so it is given to a marquee
  // instead of being wrapped.
  column->addWidget(new TextMarquee(hintLine, kHintTiming));

  sensorBox_ = new QWidget;
  sensorBox_->setObjectName(QStringLiteral("detectionAreaSensors"));
  auto* sensorColumn = new QVBoxLayout(sensorBox_);
  sensorColumn->setContentsMargins(0, 0, 0, 0);
  sensorColumn->addWidget(new QLabel(shell::trKey("画面")));
  chipRow_ = new QHBoxLayout;
  // The stretch goes in first and stays last, because rebuildChips inserts each chip at its own
  // index in front of it.
  chipRow_->addStretch(1);
  sensorColumn->addLayout(chipRow_);
  column->addWidget(sensorBox_);

  switchRow_ = new LivePictureSwitchRow(background_, QStringLiteral("detectionArea"));
  column->addWidget(switchRow_);

  counter_ = new QLabel;
  counter_->setObjectName(QStringLiteral("detectionAreaCounter"));
  column->addWidget(counter_);

  auto* modes = new QHBoxLayout;
  paint_ = new ModeButton(QStringLiteral("✎"), shell::trKey("涂盖"));
  paint_->setObjectName(QStringLiteral("detectionAreaPaint"));
  erase_ = new ModeButton(QStringLiteral("⌫"), shell::trKey("擦除"));
  erase_->setObjectName(QStringLiteral("detectionAreaErase"));
  // The click changes only the state; the buttons' selected look comes from the next refresh.
  connect(paint_, &QAbstractButton::clicked, this, [this] { state_.setEraseMode(false); });
  connect(erase_, &QAbstractButton::clicked, this, [this] { state_.setEraseMode(true); });
  modes->addWidget(paint_, 1);
  modes->addWidget(erase_, 1);
  column->addLayout(modes);

  auto* actions = new QHBoxLayout;
  clear_ = panelButton("detectionAreaClear", shell::trKey("全部清除"));
  restore_ = panelButton("detectionAreaRestore", shell::trKey("恢复默认"));
  // Clearing is a coroutine and has to be launched, whereas restoring is a plain call.
  connect(clear_, &QPushButton::clicked, this, [this] { core::launch(state_._clearCurrentArea(), "area: clear"); });
  connect(restore_, &QPushButton::clicked, this, [this] { state_._restoreCurrentArea(); });
  actions->addWidget(clear_, 1);
  actions->addWidget(restore_, 1);
  column->addLayout(actions);

  hint_ = new QLabel;
  hint_->setObjectName(QStringLiteral("detectionAreaModeHint"));
  hint_->setWordWrap(true);
  QColor box = colourOf(currentTheme().primary);
  box.setAlphaF(0.08);
  // The colour is written with its alpha part; the default name() would drop it and give a solid
  // primary box.
  hint_->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 10px;").arg(box.name(QColor::HexArgb)));
  column->addWidget(hint_);
  column->addStretch(1);
  // Fills the counter, the hint and the modes before the first outside refresh.
  refresh();
}

void DetectionAreaSidePanel::rebuildChips() {
  // Deleting a widget also takes it out of its layout, so the row is left with just its stretch.
  for (QPushButton* chip : chips_) delete chip;
  chips_.clear();
  const auto& sessions = state_.sessions();
  for (size_t i = 0; i < sessions.size(); ++i) {
    auto* chip = new QPushButton(sessions[i].sensor.label);
    chip->setObjectName(QStringLiteral("detectionAreaSensor%1").arg(i));
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    // The index is captured by value and stands for the session's position, so the chips must keep
    // the order of the sessions.
    connect(chip, &QPushButton::clicked, this, [this, i] { state_.chooseSensor(static_cast<int>(i)); });
    chipRow_->insertWidget(static_cast<int>(i), chip);
    chips_.push_back(chip);
  }
}

void DetectionAreaSidePanel::refresh() {
  const bool saving = state_.saving();
  // New chips are made only when the number of sessions changes, for example from 0 to 2 after
  // loading. Otherwise the existing buttons are restyled.
  if (chips_.size() != state_.sessions().size()) rebuildChips();
  // With one sensor there is nothing to choose, so the whole box is hidden along with its caption.
  sensorBox_->setVisible(state_.sessions().size() > 1);
  const QString primary = colourOf(currentTheme().primary).name();
  for (size_t i = 0; i < chips_.size(); ++i) {
    const bool chosen = static_cast<int>(i) == state_.activeIndex();
    // A checkable button flips itself on a click, so the mark is set again from the state.
    // setChecked does not emit clicked and therefore cannot choose a sensor again.
    chips_[i]->setChecked(chosen);
    chips_[i]->setEnabled(!saving);
    chips_[i]->setStyleSheet(chosen ? QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 12px; "
                                                     "padding: 4px 12px; }")
                                          .arg(primary)
                                    : QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 12px; "
                                                     "padding: 4px 12px; }"));
  }
  switchRow_->refresh(saving);
  const auto* session = state_.activeSession();
  // Counts as 0 while there is no active session, so the counter can be shown before loading is
  // done.
  const size_t painted = session ? session->blockedCells->size() : 0;
  counter_->setText(shell::trKey("自定义区域") + QStringLiteral(": %1 / %2").arg(painted).arg(detection_grid::kCells));
  paint_->setSelected(!state_.eraseMode());
  erase_->setSelected(state_.eraseMode());
  // The casts give the list one element type, as it mixes ModeButton and QPushButton pointers.
  for (QWidget* control : {static_cast<QWidget*>(paint_), static_cast<QWidget*>(erase_), static_cast<QWidget*>(clear_),
                           static_cast<QWidget*>(restore_)})
    control->setEnabled(!saving);
  hint_->setText(state_.eraseMode() ? shell::trKey("可在侦测区域擦除涂盖位置") : shell::trKey("可在侦测区域内涂盖"));
}

}  // namespace pages
