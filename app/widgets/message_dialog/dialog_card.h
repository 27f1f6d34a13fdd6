// The shell's plain modal card: a frameless dialog with the theme's dialog background,
// an optional bold title, a body column and a right-aligned row of flat text buttons.
// The login page's and the live page's own dialogs are built on it.
#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace widgets {

struct DialogCard {
  QDialog* dialog;
  QVBoxLayout* body;
  QHBoxLayout* actions;
};

// Lays the card out on `dialog` (modal, minimum width `width`). The title is plain text.
DialogCard makeDialogCard(QDialog* dialog, const QString& title, int width = 360);
QPushButton* dialogTextButton(const QString& text, const QColor& colour);

}  // namespace widgets
