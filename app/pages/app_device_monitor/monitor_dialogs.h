// The detection and alarm tab's own dialogs: the record-length choice and the siren
// switch. Each is half as wide as the window and 80 % of its height, headed by the
// camera's name and a close button; a choice goes to the camera when made and the dialog
// stays open.
#pragma once

#include <QCoroTask>

namespace pages {

class AppDeviceMonitorLogic;

QCoro::Task<void> showSwitchVideoTimeDialog(AppDeviceMonitorLogic& logic);
QCoro::Task<void> showSirenDialog(AppDeviceMonitorLogic& logic);

}  // namespace pages
