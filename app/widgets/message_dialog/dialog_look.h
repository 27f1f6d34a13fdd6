// The text styles and small parts the shared dialogs are drawn with, from the theme in
// effect: the theme's large title, body and label styles, plain-text labels (callers'
// texts hold device names and device or cloud messages, never markup) and flat
// buttons. Sizes are pixels: they do not follow the system's text size.
#pragma once

#include <QColor>
#include <QString>

#include "shell/brand/app_theme.h"

class QLabel;
class QPushButton;
class QWidget;

namespace widgets {

struct DialogTextStyle {
  int pixelSize;
  bool bold = false;
  QColor colour;
};

// The theme's styles: title large 22, body large 16, label large 14 (all on the
// surface's text colour) and the medium label colour.
struct DialogStyles {
  DialogTextStyle titleLarge;
  DialogTextStyle bodyLarge;
  DialogTextStyle labelLarge;
  DialogTextStyle headlineSmall;
  QColor mediumLabel;
  QColor primary;
  QColor card;
  QColor dialog;
  QColor divider;
};
DialogStyles dialogStyles(const shell::AppThemeData& theme);

// A word-wrapping label showing `text` as plain text in `style`.
QLabel* styledLabel(const QString& text, const DialogTextStyle& style, Qt::Alignment alignment = Qt::AlignCenter,
                    QWidget* parent = nullptr);
// A flat button with its label in `style`, `height` high (0: its own height).
QPushButton* flatButton(const QString& text, const DialogTextStyle& style, int height = 0, QWidget* parent = nullptr);
// A divider line of the theme, horizontal or vertical.
QWidget* dividerLine(const QColor& colour, Qt::Orientation orientation, QWidget* parent = nullptr);

}  // namespace widgets
