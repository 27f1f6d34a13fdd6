#include "pages/app_device_manage/app_device_manage_logic.h"

#include "core/service_locator.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

using widgets::DeviceVideoSyncService;

AppDeviceManageLogic::AppDeviceManageLogic()
    : lift_(std::make_unique<app_device_manage::TheLiftLogic>(state())),
      right_(std::make_unique<app_device_manage::TheRightLogic>(
          state(), core::Locator::global().find<widgets::AppDeviceLogic>())) {
  initPut();
}

AppDeviceManageLogic::~AppDeviceManageLogic() {
  if (!isClosed()) lift_->onClose();
}

void AppDeviceManageLogic::initPut() {
  lazyPut<widgets::TopBarLogic>(*this);
  lazyPut<app_device_manage::TheRightLogic>(*right_);
  lazyPut<app_device_manage::TheLiftLogic>(*lift_);
}

void AppDeviceManageLogic::onInit() {
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<DeviceVideoSyncService>()) {
    locator.put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>(), {}, true);
  }
  model::activePlayMode().set(model::DesktopPlayMode::deviceSetsMode);
  SuperPutController::onInit();
  lift_->onInit();
}

void AppDeviceManageLogic::onClose() {
  lift_->onClose();
  SuperPutController::onClose();
}

}  // namespace pages
