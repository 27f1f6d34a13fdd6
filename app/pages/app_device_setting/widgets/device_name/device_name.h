// The device name row: "设备名称", the edit field and "保存" (a spinner while saving).
#pragma once

#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/device_name/device_name_logic.h"

class QLineEdit;
class QPushButton;

namespace pages {

class DeviceName final : public app_device_setting::SettingCellView {
  Q_OBJECT
 public:
  explicit DeviceName(DeviceNameLogic& logic, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QPushButton* saveButton() const { return save_; }

 protected:
  void watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) override;
  void refresh() override;

 private:
  DeviceNameLogic& logic_;
  QLineEdit* field_;
  QPushButton* save_;
};

}  // namespace pages
