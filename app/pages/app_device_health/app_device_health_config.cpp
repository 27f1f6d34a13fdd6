/*
 * Describes the device information route and registers the page's controller with the global
 * locator; getPage only stores the page factory and the binding, so calling it creates neither
 * page nor controller.
 */
#include "pages/app_device_health/app_device_health_config.h"

#include <memory>

#include "core/service_locator.h"
#include "pages/app_device_health/app_device_health_logic.h"
#include "pages/app_device_health/app_device_health_page.h"

namespace pages {
void AppDeviceHealthBinding::dependencies() {
  core::Locator::global().put<AppDeviceHealthLogic>(std::make_shared<AppDeviceHealthLogic>());
}

core::RouteEntry AppDeviceHealthConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDeviceHealthPage; };
  entry.binding = &AppDeviceHealthBinding::dependencies;
  return entry;
}

}  // namespace pages
