// The other settings cell: time display in the picture, its 12-hour clock, the
// power-on prompt sound, brightness and contrast. A change is shown at once and sent;
// when the camera refuses it, the cell shows what the camera holds again (the former
// value) and says "设置失败".
#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <optional>

#include "core/rx.h"
#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class OtherSettingLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "OtherSettingLogic";
  static constexpr std::chrono::milliseconds kBootSoundPause{500};
  explicit OtherSettingLogic(AppDeviceSettingState& state) : state_(state) {}

  AppDeviceSettingState& state() const { return state_; }

  core::Rx<bool> timeModeLoading{false};
  core::Rx<bool> setTimeLoading{false};
  core::Rx<bool> bootSoundLoading{false};

  // The controller's ready hook: reads the 12-hour mode.
  void onReady();
  // Starts the 12-hour mode read when the camera offers a 12-hour clock.
  void get24hourMode();
  // True for the 12-hour clock.
  QCoro::Task<void> onClickTimeMode(bool twelveHours);
  // True shows the time in the picture.
  QCoro::Task<void> setTime(bool show);
  // True switches the prompt sound on.
  QCoro::Task<void> setBootSound(bool on);
  // Send the model's value; `former` is what the slider showed before the drag.
  QCoro::Task<void> setBright(std::optional<double> former);
  QCoro::Task<void> setContrast(std::optional<double> former);

 private:
  AppDeviceSettingState& state_;
};

}  // namespace pages
