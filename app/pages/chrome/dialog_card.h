// The shell's modal card: a frameless dialog with the theme's dialog background, an
// optional bold title, a body column and a right-aligned row of flat text buttons.
#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace pages {

struct DialogCard {
  QDialog* dialog;
  QVBoxLayout* body;
  QHBoxLayout* actions;
};

// Lays the card out on `dialog` (modal, minimum width `width`).
DialogCard makeDialogCard(QDialog* dialog, const QString& title, int width = 360);
QPushButton* dialogTextButton(const QString& text, const QColor& colour);

}  // namespace pages
