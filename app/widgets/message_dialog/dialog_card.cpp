/*
 * Turns a caller's QDialog into a frameless modal card and returns the layouts to fill.
 * makeDialogCard neither shows nor runs the dialog; the caller adds widgets to the body and
 * buttons, such as those from dialogTextButton, to the actions.
 */
#include "widgets/message_dialog/dialog_card.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/device_list/views/view_assets.h"

namespace widgets {

DialogCard makeDialogCard(QDialog* dialog, const QString& title, int width) {
  const shell::AppThemeData theme = currentTheme();
  dialog->setModal(true);
  // Belongs before the dialog is shown, as changing the flags of a visible window hides it.
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // The style sheet below selects by this name, which keeps the border off child widgets; both
  // have to change together.
  dialog->setObjectName(QStringLiteral("loginCard"));
  dialog->setStyleSheet(QStringLiteral("#loginCard { background: %1; border: 1px solid #d0d4da; border-radius: 12px; }")
                            .arg(colourOf(theme.dialogBackground).name()));
  dialog->setMinimumWidth(width);
  // This becomes the dialog's own layout, so the dialog must not have one yet.
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(22, 20, 22, 12);
  column->setSpacing(12);
  if (!title.isEmpty()) {
    auto* heading = new QLabel;
    heading->setTextFormat(Qt::PlainText);
    heading->setText(title);
    heading->setObjectName(QStringLiteral("title"));
    QFont font = heading->font();
    font.setPointSize(15);
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
  }
  auto* body = new QVBoxLayout;
  body->setSpacing(8);
  column->addLayout(body);
  auto* actions = new QHBoxLayout;
  // The stretch comes first and pushes buttons added later to the right.
  actions->addStretch();
  column->addLayout(actions);
  return {dialog, body, actions};
}

QPushButton* dialogTextButton(const QString& text, const QColor& colour) {
  auto* button = new QPushButton(text);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; font-size: 15px; }")
                            .arg(colour.name()));
  return button;
}

}  // namespace widgets
