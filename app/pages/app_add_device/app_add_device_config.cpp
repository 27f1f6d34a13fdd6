#include "pages/app_add_device/app_add_device_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_add_device/app_add_device_logic.h"
#include "pages/app_add_device/app_add_device_page.h"

namespace pages {
namespace app_add_device_config {

core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppAddDeviceConfig::getPage);
  return route;
}

}  // namespace app_add_device_config

void AppAddDeviceBinding::dependencies() {
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<AppAddDeviceLogic>()) locator.put<AppAddDeviceLogic>(std::make_shared<AppAddDeviceLogic>());
}

core::RouteEntry AppAddDeviceConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppAddDevicePage; };
  entry.binding = &AppAddDeviceBinding::dependencies;
  return entry;
}

QWidget* AppAddDeviceConfig::getWidget() { return app_add_device_config::keptRoute().getWidget(); }

void AppAddDeviceConfig::dispose() { app_add_device_config::keptRoute().dispose(); }

}  // namespace pages
