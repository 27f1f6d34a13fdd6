// The tab's rows for what the camera finds in its picture: vehicle detection (two
// switches), the detection-area row, and the framing, tracking and zoom-tracking rows
// (their state as the camera reported it; a tap opens the function's dialog).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "pages/app_device_monitor/monitor_layout.h"

class QWidget;

namespace pages {

class AppDeviceMonitorLogic;

// The row's view, or none for a row these are not.
QWidget* buildDetectionRow(MonitorRow row, AppDeviceMonitorLogic& logic);

// "开启" for 1, "关闭" for another number, nothing while unknown.
QString followStateName(std::optional<int64_t> state);

}  // namespace pages
