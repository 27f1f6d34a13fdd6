/*
 * Builds one log record into a finished card: a header line with icon, title and time, and the
 * message under it. All the work happens in the constructor, which copies the texts it needs, so
 * the card doesn't depend on the record afterwards and a changed record would need a new card.
 */
#include "widgets/management/log_entry_item.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/controls/material_colours.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/log_dialog_icons.h"
#include "widgets/message_dialog/dialog_look.h"

namespace widgets {
namespace log_entry_item {

constexpr int kIconSide = 18;

}  // namespace log_entry_item

using namespace log_entry_item;

LogEntryItem::LogEntryItem(const DeviceLogEntry& log, QWidget* parent)
    : QWidget(parent),
      title_(QString::fromStdString(deviceTitle(log.deviceId, log.deviceName))),
      time_(log.timestamp.toString(QStringLiteral("HH:mm:ss"))) {
  setObjectName(QStringLiteral("logEntryItem"));
  const shell::AppThemeData theme = currentTheme();
  const DialogStyles styles = dialogStyles(theme);
  auto* outer = new QVBoxLayout(this);
  // These margins leave room for the card's shadow, which is cut off at this widget's edge: below
  // the card, blur 3 plus offset 1 needs the 4 pixels.
  outer->setContentsMargins(2, 4, 2, 4);
  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("logEntryCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the background and rounding off the labels inside the card; the ARGB
  // form keeps the theme colour's transparency.
  card->setStyleSheet(QStringLiteral("#logEntryCard { background: %1; border-radius: 4px; }")
                          .arg(colourOf(theme.cardColor).name(QColor::HexArgb)));
  auto* shadow = new QGraphicsDropShadowEffect(card);
  shadow->setBlurRadius(3);
  shadow->setOffset(0, 1);
  shadow->setColor(QColor(0, 0, 0, 60));
  // The card takes ownership of the effect.
  card->setGraphicsEffect(shadow);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("logEntryIcon"));
  // The pixmap is drawn at logIcon's default ratio of 2, so it holds 36 pixels a side for 18
  // shown.
  icon->setPixmap(logIcon(log.isSuccess ? LogIcon::checkCircle : LogIcon::error, log.isSuccess ? kMaterialGreen : kMaterialRed, kIconSide));
  icon->setFixedSize(kIconSide, kIconSide);
  // Keeps the outcome readable from the widget, since the pixmap alone can't be asked for it.
  icon->setProperty("success", log.isSuccess);
  line->addWidget(icon);
  auto* title = styledLabel(title_, {14, true, styles.bodyLarge.colour}, Qt::AlignLeft | Qt::AlignVCenter);
  title->setObjectName(QStringLiteral("logEntryTitle"));
  // The stretch gives the title all spare width, which pushes the time to the right edge.
  line->addWidget(title, 1);
  auto* time = styledLabel(time_, {12, false, kMaterialGrey}, Qt::AlignRight | Qt::AlignVCenter);
  time->setObjectName(QStringLiteral("logEntryTime"));
  // Keeps the time on one line when a long title presses on it.
  time->setWordWrap(false);
  line->addWidget(time);
  column->addLayout(line);
  auto* message = styledLabel(QString::fromStdString(log.message), styles.labelLarge, Qt::AlignLeft | Qt::AlignVCenter);
  message->setObjectName(QStringLiteral("logEntryMessage"));
  column->addWidget(message);
}

}  // namespace widgets
