// The power-frequency row ("灯光抗干扰"): "60HZ" and "50HZ" with their hints.
#pragma once

#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/light_interference/light_interference_logic.h"

namespace pages {

class LightInterference final : public app_device_setting::SettingCellView {
  Q_OBJECT
 public:
  explicit LightInterference(LightInterferenceLogic& logic, QWidget* parent = nullptr);

 protected:
  void watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) override;
  void refresh() override;

 private:
  LightInterferenceLogic& logic_;
  app_device_setting::CheckRow* sixty_;
  app_device_setting::CheckRow* fifty_;
};

}  // namespace pages
