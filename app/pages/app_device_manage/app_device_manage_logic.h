// The device-management page's controller: the page state (the selection every tab
// page reads) and the two panes' parts, registered under TopBarLogic, TheRightLogic
// and TheLiftLogic with the state's tag. While the page is in use the video sync
// service's play mode is the device-settings mode.
#pragma once

#include <memory>

#include "core/super_put_controller.h"
#include "pages/app_device_manage/the_lift/the_lift_logic.h"
#include "pages/app_device_manage/the_right/the_right_logic.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {

class AppDeviceManageLogic final : public core::SuperPutController<widgets::AppDeviceManageState>,
                                   public widgets::TopBarLogic {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppDeviceManageLogic";

  // The device-list controller must be registered already.
  AppDeviceManageLogic();
  ~AppDeviceManageLogic() override;

  void onInit() override;
  void onClose() override;

  widgets::AppDeviceManageState& manageState() override { return state(); }
  app_device_manage::TheLiftLogic& lift() { return *lift_; }
  app_device_manage::TheRightLogic& right() { return *right_; }

 private:
  void initPut();

  std::unique_ptr<app_device_manage::TheLiftLogic> lift_;
  std::unique_ptr<app_device_manage::TheRightLogic> right_;
};

}  // namespace pages
