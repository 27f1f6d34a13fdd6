// The dialog that asks for a recorder's changed password: modal, not closed by a click
// outside. The field is masked, with a control that shows the typed text and a clear
// button while it holds text; a red line says when the last password was wrong.
// "确定" with an empty field shows a toast and keeps the dialog open.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace pages::app_add_device {

struct RecorderPasswordRequest {
  QString deviceName;
  QString text;             // the field's text from the last time
  bool wrongBefore = false;  // the red line under the field
  std::function<void(const QString&)> onEdited;  // every change of the field
};

// The password typed; none for "取消" or when there is no window to show it over.
// The field is named "recorderPassword", the controls "revealPassword" and
// "clearPassword", the buttons "recorderCancel" and "recorderConfirm".
QCoro::Task<std::optional<std::string>> askRecorderPassword(QWidget* context, RecorderPasswordRequest request);

}  // namespace pages::app_add_device
