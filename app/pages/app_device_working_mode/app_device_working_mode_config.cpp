/*
 * Builds the working-mode page's route entry, pairing a page factory with a binding that registers
 * a fresh controller, and keeps one page alive for the tab that embeds it.
 */
#include "pages/app_device_working_mode/app_device_working_mode_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_device_working_mode/app_device_working_mode_logic.h"
#include "pages/app_device_working_mode/app_device_working_mode_page.h"

namespace pages {
namespace app_device_working_mode_config {

// Built on the first call and shared by getWidget and dispose, so both act on the same kept page.
// It stores getPage itself, not an entry made from it.
core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppDeviceWorkingModeConfig::getPage);
  return route;
}

}  // namespace app_device_working_mode_config

void AppDeviceWorkingModeBinding::dependencies() {
  core::Locator::global().put<AppDeviceWorkingModeLogic>(std::make_shared<AppDeviceWorkingModeLogic>());
}

core::RouteEntry AppDeviceWorkingModeConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDeviceWorkingModePage; };
  entry.binding = &AppDeviceWorkingModeBinding::dependencies;
  return entry;
}

QWidget* AppDeviceWorkingModeConfig::getWidget() { return app_device_working_mode_config::keptRoute().getWidget(); }

void AppDeviceWorkingModeConfig::dispose() { app_device_working_mode_config::keptRoute().dispose(); }

}  // namespace pages
