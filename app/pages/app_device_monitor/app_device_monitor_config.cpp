/*
 * Describes the monitor tab's page and controller as a route, and keeps one page built from that
 * route for callers that want a widget rather than a navigation.
 */
#include "pages/app_device_monitor/app_device_monitor_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "pages/app_device_monitor/app_device_monitor_page.h"

namespace pages {
namespace app_device_monitor_config {

// Built on the first call; getWidget and dispose must share this one object, or dispose would not
// reach the page that getWidget handed out.
core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppDeviceMonitorConfig::getPage);
  return route;
}

}  // namespace app_device_monitor_config

void AppDeviceMonitorBinding::dependencies() {
  core::Locator::global().put<AppDeviceMonitorLogic>(std::make_shared<AppDeviceMonitorLogic>());
}

core::RouteEntry AppDeviceMonitorConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDeviceMonitorPage; };
  entry.binding = &AppDeviceMonitorBinding::dependencies;
  return entry;
}

QWidget* AppDeviceMonitorConfig::getWidget() { return app_device_monitor_config::keptRoute().getWidget(); }

void AppDeviceMonitorConfig::dispose() { app_device_monitor_config::keptRoute().dispose(); }

}  // namespace pages
