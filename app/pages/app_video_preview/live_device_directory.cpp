/*
 * Resolves device ids to desktop entries from two sources tried in turn. The running list
 * controller answers first, and a lookup that gets nothing from it goes on to the wrappers kept
 * over DeviceManager. Those wrappers are cached by id, so repeated calls give the same object, and
 * the state set on it, while the device stays listed.
 */
#include "pages/app_video_preview/live_device_directory.h"

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

std::shared_ptr<model::DeviceDesktop> DeviceManagerDirectory::wrapperOf(const std::string& deviceId) {
  auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
  if (!info) {
    // Forgetting the wrapper here means that a device listed again later under this id gets a new
    // one around its new info. Holders of the old shared_ptr keep it alive.
    wrappers_.erase(deviceId);
    return nullptr;
  }
  auto& wrapper = wrappers_[deviceId];
  if (!wrapper) {
    auto device = std::make_shared<model::DeviceModel>(deviceId, info);
    wrapper = std::make_shared<model::DeviceDesktop>(device);
    wrapper->isNvr = info->type() == "NVR";
  }
  return wrapper;
}

std::vector<std::shared_ptr<model::DeviceDesktop>> DeviceManagerDirectory::desktopDevices() {
  std::vector<std::shared_ptr<model::DeviceDesktop>> list;
  for (const auto& entry : stores::DeviceManager::getInstance().getDeviceList()) {
    if (auto wrapper = wrapperOf(entry->id())) list.push_back(std::move(wrapper));
  }
  return list;
}

std::shared_ptr<model::DeviceDesktop> DeviceManagerDirectory::getDModelById(const std::string& deviceId) {
  const auto cut = deviceId.find('_');
  // Exactly one underscore marks a channel id: "N1_3" is looked up as "N1", while "N1" and "a_b_c"
  // are looked up whole.
  const bool nvrChannel = cut != std::string::npos && deviceId.find('_', cut + 1) == std::string::npos;
  return wrapperOf(nvrChannel ? deviceId.substr(0, cut) : deviceId);
}

namespace live_device_directory {

widgets::AppDeviceLogic* runningDeviceList() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<widgets::AppDeviceLogic>() ? locator.tryFind<widgets::AppDeviceLogic>() : nullptr;
}

}  // namespace live_device_directory

std::vector<std::shared_ptr<model::DeviceDesktop>> DeviceListDirectory::desktopDevices() {
  // An empty controller list counts as no answer, so the account's devices are served instead.
  if (auto* list = live_device_directory::runningDeviceList(); list && !list->state().desktopDevices.value().empty()) {
    return list->state().desktopDevices.value();
  }
  return accountList_.desktopDevices();
}

std::shared_ptr<model::DeviceDesktop> DeviceListDirectory::getDModelById(const std::string& deviceId) {
  if (auto* list = live_device_directory::runningDeviceList()) {
    if (auto entry = list->getDModelById(deviceId)) return entry;
  }
  return accountList_.getDModelById(deviceId);
}

}  // namespace pages
