#include "pages/app_device_manage/app_device_manage_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_device_manage/app_device_manage_logic.h"
#include "pages/app_device_manage/app_device_manage_page.h"

namespace pages {
namespace app_device_manage_config {

core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppDeviceManageConfig::getPage);
  return route;
}

}  // namespace app_device_manage_config

void AppDeviceManageBinding::dependencies() {
  core::Locator::global().put<AppDeviceManageLogic>(std::make_shared<AppDeviceManageLogic>());
}

core::RouteEntry AppDeviceManageConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDeviceManagePage; };
  entry.binding = &AppDeviceManageBinding::dependencies;
  return entry;
}

QWidget* AppDeviceManageConfig::getWidget() { return app_device_manage_config::keptRoute().getWidget(); }

void AppDeviceManageConfig::dispose() { app_device_manage_config::keptRoute().dispose(); }

}  // namespace pages
