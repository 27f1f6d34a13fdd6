// The device-management page: the tab pane (flex 3) beside the device list (500 to 800
// wide), on the page background of the theme.
#pragma once

#include "core/page_view.h"
#include "pages/app_device_manage/app_device_manage_logic.h"

namespace pages {

class AppDeviceManagePage final : public core::GetPageView<AppDeviceManageLogic> {
  Q_OBJECT
 public:
  static constexpr int kListMinWidth = 500;
  static constexpr int kListMaxWidth = 800;

  explicit AppDeviceManagePage(QWidget* parent = nullptr);

 protected:
  QWidget* buildLayout() override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pages
