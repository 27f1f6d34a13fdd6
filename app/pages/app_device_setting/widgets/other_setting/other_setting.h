// The other settings row ("其他设置"): "时间显示", "12小时制" and "开机提示音" as
// check boxes, each shown only when the camera reports it, and the "亮度" and "对比度"
// sliders when the camera reports them and the video settings allow them.
#pragma once

#include <optional>

#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/other_setting/other_setting_logic.h"

class QSlider;

namespace widgets {
class CustomCheckBox;
}

namespace pages {

class OtherSetting final : public app_device_setting::SettingCellView {
  Q_OBJECT
 public:
  explicit OtherSetting(OtherSettingLogic& logic, QWidget* parent = nullptr);

  QSlider* brightSlider() const { return bright_; }
  QSlider* contrastSlider() const { return contrast_; }

 protected:
  void watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) override;
  void refresh() override;

 private:
  OtherSettingLogic& logic_;
  widgets::CustomCheckBox* time_;
  QWidget* timeGap_;
  widgets::CustomCheckBox* twelve_;
  QWidget* twelveGap_;
  widgets::CustomCheckBox* bootSound_;
  QWidget* sliders_;
  QWidget* brightBox_;
  QWidget* contrastBox_;
  QSlider* bright_;
  QSlider* contrast_;
  std::optional<double> dragStart_;
};

}  // namespace pages
