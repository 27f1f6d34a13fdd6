// Which rows the detection and alarm tab shows for a camera, in tab order: the top row
// (the motion detection choice of AI cameras, else the alarm switch), then one of six
// bodies chosen by the camera's kind and whether its alarm is on, each a list of slots
// whose rows show by their own conditions and the account's row switches.
#pragma once

#include <vector>

namespace model {
class DeviceDesktop;
}

namespace pages {

class AppDeviceMonitorState;

enum class MonitorCase { A0, A1, A2, A3, B1, B2 };

enum class MonitorRow {
  motionCell,  // the top row of AI cameras
  alarmType,   // the top row of the others
  detectionRange,
  frequencyDetection,
  wanderDetection,
  motionInterval,
  levelSport,
  levelMode,
  humanoidDetection,
  zoomTrack,
  humanFram,
  humanTrack,
  videoEnable,
  cloudSwitch,
  videoTime,
  humanoidSensitivity,
  motionSensitivity,
  humanSensitivity,
  cryDetection,
  noiseDetection,
  vehicleDetection,
  sirenWidget,
  whiteEnable,
  redBlue,
  regionalCell,
  humanPlan,
  motionPlan,
  gap,      // 10 high
  thinGap,  // 2 high
};

// The object name each row's view carries.
const char* objectNameOf(MonitorRow row);

struct MonitorLayout {
  MonitorCase body = MonitorCase::B2;
  std::vector<MonitorRow> rows;  // the top row (when its switch allows) first
};

MonitorLayout monitorLayout(const AppDeviceMonitorState& state, const model::DeviceDesktop& desktop);

}  // namespace pages
