// The detection and alarm tab's own dialogs: the record-length choice, the detection
// frequency and the siren switch. Each is half as wide as the window and 80 % of its height, headed by the
// camera's name and a close button; a choice goes to the camera when made and the dialog
// stays open.
#pragma once

#include <QCoroTask>

namespace pages {

class AppDeviceMonitorLogic;

QCoro::Task<void> showSwitchVideoTimeDialog(AppDeviceMonitorLogic& logic);
QCoro::Task<void> showSirenDialog(AppDeviceMonitorLogic& logic);
// The motion detection frequency by alarm level (frequent, normal, regular).
QCoro::Task<void> showSwitchFrequencyDialog(AppDeviceMonitorLogic& logic);

}  // namespace pages
