/*
 * Assembles the tab's row widgets from plain Qt parts and gives the inner ones fixed object names,
 * by which addThumbsUp, scaleSwitch and the row builders find them again. A tappable row hands
 * back its button and value label for the caller to fill and connect. A switch row is wired here:
 * the caller's functions supply the value and the busy state, refresh shows them, and a user's
 * toggle goes out through change. Rows are created without a parent, so whoever receives one has
 * to place it in a parent or delete it.
 */
#include "pages/app_device_monitor/monitor_row_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "pages/chrome/theme_access.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {

// A thumbs-up in the theme's primary colour.
namespace {

QLabel* thumbsUp() {
  constexpr int kSide = 18;
  QPixmap picture(kSide * 2, kSide * 2);
  // With a ratio of 2 the 36 × 36 pixels are painted in coordinates from 0 to 18, so the shape
  // below stays sharp on dense screens.
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::transparent);
  QPainter paint(&picture);
  paint.setRenderHint(QPainter::Antialiasing);
  paint.setPen(Qt::NoPen);
  paint.setBrush(colourOf(currentTheme().primary));
  paint.drawRoundedRect(QRectF(1, 8, 4, 9), 1, 1);  // the cuff
  QPainterPath hand;
  hand.moveTo(6, 8);
  hand.lineTo(9, 2);
  hand.quadTo(12, 1, 11.5, 4);
  hand.lineTo(11, 7);
  hand.lineTo(15.5, 7);
  hand.quadTo(17.5, 7.5, 17, 9.5);
  hand.lineTo(15.5, 15.5);
  hand.quadTo(15, 17, 13.5, 17);
  hand.lineTo(6, 17);
  hand.closeSubpath();
  paint.drawPath(hand);
  // Painting has to end before the pixmap is copied into the label.
  paint.end();
  auto* mark = new QLabel;
  mark->setObjectName(QStringLiteral("thumbsUpMark"));
  mark->setPixmap(picture);
  return mark;
}

QWidget* busyMark(BusyMark mark) {
  if (mark == BusyMark::ring) return new widgets::ProgressSpinner(24);
  auto* bar = new QProgressBar;
  // An empty range makes the bar run without showing a percentage.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedSize(39, 6);
  return bar;
}

}  // namespace

void addThumbsUp(Row& row) {
  auto* title = row.button->findChild<QLabel*>("rowTitle");
  // Relies on tappableRow putting the text column first in the button's layout; if that order
  // changes, the mark no longer finds its place.
  auto* texts = row.button->layout() ? qobject_cast<QVBoxLayout*>(row.button->layout()->itemAt(0)->layout()) : nullptr;
  if (!title || !texts) return;
  auto* line = new QHBoxLayout;
  line->setSpacing(6);
  // The title moves from the column into a line of its own with the mark, and that line goes in at
  // index 0 to stay above the hint.
  texts->removeWidget(title);
  line->addWidget(title);
  line->addWidget(thumbsUp());
  line->addStretch(1);
  texts->insertLayout(0, line);
}

Row tappableRow(const QString& name, const QString& title, const QString& hint) {
  const shell::AppThemeData theme = currentTheme();
  auto* button = new QPushButton;
  button->setObjectName(name);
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
  // Without a hint no rowHint label exists, so a lookup by that name gives null.
  if (!hint.isEmpty()) {
    auto* note = new QLabel(hint);
    note->setObjectName(QStringLiteral("rowHint"));
    note->setWordWrap(true);
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // wraps in what the value leaves
    note->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11pt;"));
    texts->addWidget(note);
  }
  line->addLayout(texts, 1);
  auto* value = new QLabel;
  value->setObjectName(QStringLiteral("rowValue"));
  value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);  // the hint wraps, the value never
  value->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 13pt;"));
  line->addWidget(value);
  auto* arrow = new QLabel(QStringLiteral("›"));
  arrow->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 18pt;"));
  line->addWidget(arrow);
  // The label is a child of the button and dies with it; use neither after the row is deleted.
  return {button, value};
}

Row tappableRow(MonitorRow kind, const QString& title, const QString& hint) {
  return tappableRow(QString::fromLatin1(objectNameOf(kind)), title, hint);
}

QWidget* switchRow(const QString& name, const QString& title, const QString& hint, std::function<std::optional<bool>()> on,
                   std::function<bool()> busy, const std::function<void(QWidget*, std::function<void()>)>& follow,
                   std::function<void(bool)> change, BusyMark mark) {
  const shell::AppThemeData theme = currentTheme();
  auto* row = new QWidget;
  row->setObjectName(name);
  row->setAttribute(Qt::WA_StyledBackground);
  // The selector names the row itself, which keeps the background from spreading to the labels and
  // the switch inside.
  row->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(row->objectName(), colourOf(theme.cardColor).name()));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 8, 16, 8);
  auto* texts = new QVBoxLayout;
  auto* heading = new QLabel(title);
  heading->setStyleSheet(QStringLiteral("font-size: 14pt;"));
  texts->addWidget(heading);
  if (!hint.isEmpty()) {
    auto* note = new QLabel(hint);
    note->setWordWrap(true);
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    note->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11pt;"));
    texts->addWidget(note);
  }
  line->addLayout(texts, 1);
  auto* toggle = new QCheckBox;
  toggle->setObjectName(QStringLiteral("lightSwitch"));
  QWidget* spinner = busyMark(mark);
  spinner->setObjectName(QStringLiteral("lightBusy"));
  line->addWidget(toggle);
  line->addWidget(spinner);
  // An unknown value counts as waiting. With on() empty the mark shows and the switch is hidden;
  // with true and nothing busy the switch shows checked.
  const auto refresh = [toggle, spinner, on, busy] {
    const std::optional<bool> value = on();
    const bool waiting = busy() || !value;
    spinner->setVisible(waiting);
    toggle->setVisible(!waiting);
    // Without the blocker a value coming from the camera would fire toggled and be sent back as if
    // the user had changed it.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(value.value_or(false));
  };
  refresh();
  // Called once and not kept, so what follow captures may end with this call, while refresh lives
  // on in the subscriptions.
  follow(row, refresh);
  QObject::connect(toggle, &QCheckBox::toggled, row, [change](bool checked) { change(checked); });
  return row;
}

QWidget* switchRow(MonitorRow kind, const QString& title, const QString& hint, std::function<std::optional<bool>()> on,
                   std::function<bool()> busy, const std::function<void(QWidget*, std::function<void()>)>& follow,
                   std::function<void(bool)> change) {
  return switchRow(QString::fromLatin1(objectNameOf(kind)), title, hint, std::move(on), std::move(busy), follow,
                   std::move(change));
}

void scaleSwitch(QWidget* row, double factor) {
  auto* toggle = row->findChild<QCheckBox*>(QStringLiteral("lightSwitch"));
  if (!toggle) return;
  QStyle* style = toggle->style();
  // The size comes from the style's own metric: an indicator of 20 pixels at factor 1.5 becomes
  // 30.
  const int width = qRound(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, toggle) * factor);
  const int height = qRound(style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, toggle) * factor);
  toggle->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %2px; }").arg(width).arg(height));
}

}  // namespace pages
