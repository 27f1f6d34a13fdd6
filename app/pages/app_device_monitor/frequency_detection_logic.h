// The motion detection frequency of cameras with a check interval (the second list of
// the frequency dialog): the old three steps by sleep check duration, or the camera's own
// three intervals. The interval is read again before the dialog opens; choices are
// marked and saved as on the working-mode page, with this tab's list and marks.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"
#include "pages/app_device_working_mode/frequency_cell_logic.h"

namespace pages {

class FrequencyDetectionLogic {
 public:
  static constexpr const char* kTypeName = "FrequencyDetectionLogic";

  // `tempSelectedLevel` is the confirmed level the first list keeps too (one for both).
  FrequencyDetectionLogic(AppDeviceMonitorState& state, QObject* owner,
                          std::optional<SensitivityLevel>& tempSelectedLevel);

  core::RxList<FrequenModel> sampleData2;
  core::Rx<std::optional<SensitivityLevel>> selectedLevel2;  // the dialog redraws on a change
  std::optional<int64_t> tempSleepCheckDuration;

  FrequencyCellLogic& cells() { return cells_; }
  // The selected camera's list rebuilt and marked from its model.
  void initFrequency2SampleData();
  // The intervals read from the camera, then the list rebuilt (while it is still selected).
  QCoro::Task<void> getFrequecyDetection();

  // The dialog shows this list (else the list by alarm level).
  static bool showsIntervalList(const model::DeviceModel& device);
  // The frequency row's name: by sleep check duration, or by the camera's own intervals.
  static QString getLevelName2(std::optional<int64_t> seconds);
  static QString getLevelNameV3(const model::DeviceModel& device, int64_t seconds);
  static QString rowName(const model::DeviceModel& device);

 private:
  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
  FrequencyCellLogic cells_;
};

}  // namespace pages
