/*
 * Resolves the tab's device and NVR flag from the management window's selected entry on each call,
 * with nothing cached, so both follow the selection; with no entry, device() is null and isNvr()
 * is false.
 */
#include "pages/app_device_tf_video/app_device_tf_video_state.h"

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {

AppDeviceTfVideoState::AppDeviceTfVideoState() : AppDeviceTfVideoState(widgets::registeredManageState()) {}

AppDeviceTfVideoState::AppDeviceTfVideoState(widgets::AppDeviceManageState& manage)
    : deviceModel(manage.deviceModel), manage_(manage) {}

std::shared_ptr<model::DeviceModel> AppDeviceTfVideoState::device() const {
  const auto& desktop = deviceModel.value();
  return desktop ? desktop->device() : nullptr;
}

bool AppDeviceTfVideoState::isNvr() const {
  const auto& desktop = deviceModel.value();
  return desktop && desktop->isNvr;
}

}  // namespace pages
