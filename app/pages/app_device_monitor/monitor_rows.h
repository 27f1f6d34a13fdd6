// The rows of the detection and alarm tab this client builds: the top row (the alarm
// switch, or the detection type of AI cameras), the detection distance and humanoid
// judgement rows (each opening its page), the two detection-time rows (opening the
// detection-time sheet), the three sensitivity sliders, the stay judgement and the
// alarm light and video switches. Each row follows the values it shows by itself.
#pragma once

#include <QString>
#include <optional>

#include "pages/app_device_monitor/monitor_layout.h"

class QWidget;

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceMonitorLogic;

// The row's view, or none for a row this client does not offer yet.
QWidget* buildMonitorRow(MonitorRow row, AppDeviceMonitorLogic& logic);

// The distance as the distance row names it.
QString rangeName(const model::DeviceModel& device, std::optional<int64_t> distance);
// The stay judgement's name and description of an alarm level (empty for others).
QString levelModeName(std::optional<int64_t> level);
QString levelModeDescription(std::optional<int64_t> level);
// The label of a detection-time choice ("0" when none is known).
QString detectionTimeName(const std::optional<QString>& code);

}  // namespace pages
