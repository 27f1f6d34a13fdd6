// Modal dialogs as routes of a navigator: while a dialog is open, the navigator holds
// a Dialog route for it, so observers see it pushed and popped like a page, and
// Navigator::pop() closes it. The dialog is deleted after it closed.
#pragma once

#include <QString>
#include <functional>

class QDialog;

namespace QCoro {
template <typename T>
class Task;
}

namespace core {

class Navigator;

constexpr const char* kDialogRouteName = "dialog";

// Opens `dialog` window-modal over `navigator`'s window (the root navigator when null)
// and returns at once; `onResult` gets the dialog's result code when it closes.
void showDialog(QDialog* dialog, std::function<void(int result)> onResult = {}, Navigator* navigator = nullptr,
                const char* routeName = kDialogRouteName);

// The same, awaited: completes with the dialog's result code.
QCoro::Task<int> execDialog(QDialog* dialog, Navigator* navigator = nullptr, const char* routeName = kDialogRouteName);

// A parentless dialog outside every navigator (a message shown before the UI exists):
// opens it and completes with its result code when it closes, or with
// QDialog::Rejected when something deletes it first. Deleted after it closes.
QCoro::Task<int> execTopLevelDialog(QDialog* dialog);

}  // namespace core
