/*
 * Turns the theme's numeric colours and fixed pixel sizes into labels, buttons and divider lines.
 * dialogStyles collects the colours and text styles, and a caller passes one of them to
 * styledLabel or flatButton, where styleSheetOf writes it out as style sheet text.
 */
#include "widgets/message_dialog/dialog_look.h"

#include <QLabel>
#include <QPushButton>

namespace widgets {

namespace dialog_look {

// fromRgba keeps the alpha byte; constructing a QColor directly from the number would make it
// opaque.
QColor argb(uint32_t value) { return QColor::fromRgba(value); }

// For size 14, bold and opaque red this gives "font-size: 14px; font-weight: 700; color:
// #ffff0000;".
QString styleSheetOf(const DialogTextStyle& style) {
  return QStringLiteral("font-size: %1px; font-weight: %2; color: %3;")
      .arg(style.pixelSize)
      .arg(style.bold ? 700 : 400)
      .arg(style.colour.name(QColor::HexArgb));
}

}  // namespace dialog_look

using namespace dialog_look;

DialogStyles dialogStyles(const shell::AppThemeData& theme) {
  const QColor text = argb(theme.onSurface);
  return {
      .titleLarge = {22, false, text},
      .bodyLarge = {16, false, text},
      .labelLarge = {14, false, text},
      .headlineSmall = {24, false, text},
      .mediumLabel = argb(theme.onSurfaceVariant),
      .primary = argb(theme.primary),
      .card = argb(theme.cardColor),
      .dialog = argb(theme.dialogBackground),
      .divider = argb(theme.dividerColor),
  };
}

QLabel* styledLabel(const QString& text, const DialogTextStyle& style, Qt::Alignment alignment, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setAlignment(alignment);
  // The transparent background lets the card or the notice band show behind the text.
  label->setStyleSheet(QStringLiteral("QLabel { %1 background: transparent; }").arg(styleSheetOf(style)));
  return label;
}

// The text "A & B" is stored as "A && B", so reading the button's text back gives the doubled
// form.
QPushButton* flatButton(const QString& text, const DialogTextStyle& style, int height, QWidget* parent) {
  // A label's "&" is shown, never taken as a shortcut mark.
  auto* button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; background: transparent; padding: 0 8px; }"
                                       " QPushButton:hover { background: rgba(128, 128, 128, 30); }")
                            .arg(styleSheetOf(style)));
  if (height > 0) button->setFixedHeight(height);
  return button;
}

QWidget* dividerLine(const QColor& colour, Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name(QColor::HexArgb)));
  // Only the thickness is fixed; the surrounding layout decides the length.
  if (orientation == Qt::Horizontal) {
    line->setFixedHeight(1);
  } else {
    line->setFixedWidth(1);
  }
  return line;
}

}  // namespace widgets
