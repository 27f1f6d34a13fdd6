// The motion detection frequency of battery cameras that express it by their alarm level
// (the first list of the frequency dialog): frequent, normal or regular. A choice is
// marked and sent at once; a refusal puts back the level and the mark the camera last
// confirmed and says "设置失败".
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace model {
class DeviceModel;
}

namespace pages {

class FrequencyLevelLogic {
 public:
  static constexpr const char* kTypeName = "FrequencyLevelLogic";

  // `owner` holds the state; nothing touches the state once it is gone.
  FrequencyLevelLogic(AppDeviceMonitorState& state, QObject* owner);

  std::vector<FrequenModel> sampleData;
  core::Rx<std::optional<SensitivityLevel>> selectedLevel;  // the dialog redraws on a change
  std::optional<SensitivityLevel> tempSelectedLevel;
  std::optional<int64_t> tempAlarmLevel;

  // The choices for the selected camera, then the mark of its alarm level.
  void _initSampleData();
  void initSelectFrequenModel();
  // A choice of the list; true when the camera took it.
  QCoro::Task<bool> clickFrequenCell(size_t index);

  // The frequency row's name of an alarm level ("不通知" for 0, empty when unknown).
  static QString getLevelName1(std::optional<int64_t> level);

 private:
  void markLevel(std::optional<SensitivityLevel> level);

  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
