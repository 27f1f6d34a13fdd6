// The indicator light row: "显示" and "隐藏", the hide box a spinner until the state
// was read.
#pragma once

#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/pilot_lamp/pilot_lamp_logic.h"

namespace widgets {
class CustomCheckBox;
}

namespace pages {

class PilotLamp final : public app_device_setting::SettingCellView {
  Q_OBJECT
 public:
  explicit PilotLamp(PilotLampLogic& logic, QWidget* parent = nullptr);

 protected:
  void watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) override;
  void refresh() override;

 private:
  PilotLampLogic& logic_;
  widgets::CustomCheckBox* show_;
  widgets::CustomCheckBox* hide_;
};

}  // namespace pages
