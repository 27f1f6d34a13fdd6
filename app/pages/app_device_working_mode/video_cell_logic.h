// The record-length row of the working-mode page: the choice is marked and written into
// the model at once and sent with the alarm settings; a refusal puts back the length,
// the automatic switch and the mark and says "设置失败".
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>

#include "pages/app_device_working_mode/app_device_working_mode_state.h"

namespace pages {

class VideoCellLogic {
 public:
  static constexpr const char* kTypeName = "VideoCellLogic";

  // `owner` holds the state; nothing touches the state once it is gone.
  VideoCellLogic(AppDeviceWorkingModeState& state, QObject* owner) : state_(state), owner_(owner) {}

  void clickVideoCell() { state_.isExpandedVideoCell.set(!state_.isExpandedVideoCell.value()); }
  QCoro::Task<void> clickDurationCell(size_t index);
  // The header's text: "自动", the seconds followed by "S", or nothing.
  static QString lengthName(const model::DeviceModel& device);
  static bool costsMorePower(const model::DeviceModel& device);

 private:
  void markDuration(int duration);

  AppDeviceWorkingModeState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
