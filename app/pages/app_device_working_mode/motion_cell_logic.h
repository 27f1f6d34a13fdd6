// The motion-level row of the working-mode page (devices whose detection frequency is
// the alarm level 1, 2 or 3): the choice is marked and sent at once; a refusal puts
// back the last confirmed level and mark and says "设置失败".
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace pages {

class MotionCellLogic {
 public:
  static constexpr const char* kTypeName = "MotionCellLogic";

  // `owner` holds the state; nothing touches the state once it is gone.
  MotionCellLogic(AppDeviceWorkingModeState& state, QObject* owner) : state_(state), owner_(owner) {}

  // Marks the choice of the device's alarm level (others keep their marks).
  void _initSelectModel(const model::DeviceModel& device);
  void clickMotionCell() { state_.isExpandedMotion.set(!state_.isExpandedMotion.value()); }
  QCoro::Task<void> clickMotionFrequenCell(size_t index);
  static QString getLevelName1(std::optional<int64_t> level);

 private:
  AppDeviceWorkingModeState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
