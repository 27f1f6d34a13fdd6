// The plain alert of the shared dialogs: a title (in a colour of its own when given), a
// message or a content widget, and a row of text buttons at the bottom right. A click
// outside the card (or Escape) closes it with no answer unless the spec keeps it open;
// a button answers its index.
// The title and message are shown as plain text.
#pragma once

#include <QCoroTask>
#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace widgets {

struct AlertAction {
  QString text;
  QColor colour;  // invalid: the primary colour
  QColor fill;    // valid: a filled button of this colour (its text in `colour`)
};

struct AlertDialogSpec {
  QString title;
  QColor titleColour;  // invalid: the text colour
  QString message;     // shown when there is no content
  QWidget* content = nullptr;  // taken over by the dialog
  std::vector<AlertAction> actions;
  int width = 400;  // at most the window less 80
  bool closesOutside = true;  // false: only a button closes it
};

// Over the navigator of `context`; none when there is no window or the dialog closed
// without a button. The buttons are named "alertAction0", "alertAction1", ...
QCoro::Task<std::optional<int>> showAlertDialog(QWidget* context, AlertDialogSpec spec);

}  // namespace widgets
