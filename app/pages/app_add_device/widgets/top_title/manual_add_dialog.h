// The manual-add dialog: name, device ID, the recorder box and the password section
// behind "输入设备密码". Each field shows its rule's error while typing; "确定" checks the
// trimmed fields in order and adds the device (a recorder by the direct add), emptying
// the ID after a camera was added so the next one can be typed. Only "取消" closes it.
// The texts are written back to the top title's three fields as they change.
#pragma once

#include <QCoroTask>

class QWidget;

namespace pages {
class AppAddDeviceLogic;
}

namespace pages::app_add_device {

class TopTitleWidget;

// Ends when the dialog closes. Controls: "manualName", "manualId", "manualNvr",
// "manualPasswordToggle", "manualPassword", "manualPasswordClear", the errors
// "manualNameError", "manualIdError", "manualPasswordError", and the buttons
// "manualCancel", "manualConfirm".
QCoro::Task<void> showManualAddDeviceDialog(QWidget* context, AppAddDeviceLogic& logic, TopTitleWidget& texts);

}  // namespace pages::app_add_device
