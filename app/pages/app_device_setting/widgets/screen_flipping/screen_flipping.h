// The picture flip row: "不翻转" and "上下翻转" as two cards.
#pragma once

#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/screen_flipping/screen_flipping_logic.h"

namespace pages {

// Binds the flip cards to the watched camera direction; taps go through the logic, and the cell
// stores no selection of its own.
class ScreenFlipping final : public app_device_setting::SettingCellView {
  Q_OBJECT
 public:
  explicit ScreenFlipping(ScreenFlippingLogic& logic, QWidget* parent = nullptr);

 protected:
  void watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) override;
  void refresh() override;

 private:
  // Held by reference and used on each tap, so it must outlive this cell.
  ScreenFlippingLogic& logic_;
  app_device_setting::OptionCard* upright_;
  app_device_setting::OptionCard* upsideDown_;
};

}  // namespace pages
