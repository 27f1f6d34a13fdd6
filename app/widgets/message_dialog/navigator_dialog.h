// Fixed-size modal dialogs that hold a navigator of their own (the plan dialog, the
// record-plan dialog, the AOV interval dialog, the password dialog): the dialog's navigator builds the
// rows of the main navigator's table, starts on the given route with the dialog's
// arguments, may be registered under a numeric id while the dialog is open, and shows
// a page with a back button ("返回", it closes the dialog) and the text "迷失了" for a
// name the table lacks.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <any>
#include <optional>

namespace widgets {

struct NavigatorDialogSpec {
  QSize size;
  QString initialRoute;
  std::any arguments;
  std::optional<int> navigatorId;  // Navigator::byId finds the dialog's navigator
  // A card over the window whose barrier (or Escape) closes it, in place of a window of
  // its own that only its pages close.
  bool closesOutside = false;
  // The window such a card covers; none: the main navigator's window.
  QPointer<QWidget> host;
};

// The plan dialog and the record-plan dialog.
constexpr int kPlanNavigatorId = 89273;
constexpr int kRecordPlanNavigatorId = 96271;
inline const QSize kPlanDialogSize{600, 1000};
inline const QSize kAovIntervalDialogSize{500, 350};
inline const QSize kPasswordDialogSize{600, 500};

// Opens the dialog over the main navigator (as its top route) and completes with the
// dialog's result code once it has closed.
QCoro::Task<int> openNavigatorDialog(NavigatorDialogSpec spec);

// The back operation of pages inside these dialogs: closes a snack message that is
// showing; otherwise pops the main navigator's top route, which closes the dialog.
void dialogPageBack();

}  // namespace widgets
