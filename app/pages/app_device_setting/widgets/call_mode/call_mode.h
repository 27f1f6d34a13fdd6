// The call mode row: "对讲模式" and "电话模式" as two cards.
#pragma once

#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/call_mode/call_mode_logic.h"

namespace pages {

class CallMode final : public app_device_setting::SettingCellView {
  Q_OBJECT
 public:
  explicit CallMode(CallModeLogic& logic, QWidget* parent = nullptr);

 protected:
  void watchDevice(model::DeviceModel&, std::vector<core::Subscription>&) override {}
  void refresh() override;

 private:
  CallModeLogic& logic_;
  app_device_setting::OptionCard* intercom_;
  app_device_setting::OptionCard* phone_;
};

}  // namespace pages
