// The add-device page: the top title over the centre list of found devices, with
// margins of 25 at the sides and 10 at the top.
#pragma once

#include "core/page_view.h"
#include "pages/app_add_device/app_add_device_logic.h"

namespace pages {

class AppAddDevicePage final : public core::GetPageView<AppAddDeviceLogic> {
  Q_OBJECT
 public:
  // Registers a controller unless one is registered (the route's binding makes one).
  explicit AppAddDevicePage(QWidget* parent = nullptr);

 protected:
  QWidget* buildLayout() override;
};

}  // namespace pages
