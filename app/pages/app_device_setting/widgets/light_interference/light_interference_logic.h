// The power-frequency cell ("灯光抗干扰"): 60 Hz or 50 Hz, set in the model and sent;
// the provider turns the model back when the camera does not confirm.
#pragma once

#include <QCoroTask>
#include <QObject>

#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class LightInterferenceLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "LightInterferenceLogic";
  explicit LightInterferenceLogic(AppDeviceSettingState& state) : state_(state) {}

  AppDeviceSettingState& state() const { return state_; }

  // True for 60 Hz.
  QCoro::Task<void> clickCell(bool sixtyHz);

 private:
  AppDeviceSettingState& state_;
};

}  // namespace pages
