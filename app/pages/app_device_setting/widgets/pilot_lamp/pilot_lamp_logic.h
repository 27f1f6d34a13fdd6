// The indicator light cell: a camera hides or shows its status light with one camera
// command (the choice shown at once, turned back by the provider when the camera does
// not confirm); an NVR host with one NVR command (the choice shown once the NVR
// accepted it). Each outcome gives its toast.
#pragma once

#include <QCoroTask>
#include <QObject>

#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class PilotLampLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "PilotLampLogic";
  explicit PilotLampLogic(AppDeviceSettingState& state) : state_(state) {}

  AppDeviceSettingState& state() const { return state_; }

  QCoro::Task<void> getLedStatus();
  // True for the hide option.
  QCoro::Task<void> handleOptionTap(bool hide);
  QCoro::Task<bool> setLedLight();
  QCoro::Task<void> setNvrLed(bool hide);

 private:
  AppDeviceSettingState& state_;
};

}  // namespace pages
