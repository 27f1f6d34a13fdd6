#include "pages/app_device_setting/app_device_setting_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/app_device_setting_page.h"

namespace pages {
namespace app_device_setting_config {

core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppDeviceSettingConfig::getPage);
  return route;
}

}  // namespace app_device_setting_config

void AppDeviceSettingBinding::dependencies() {
  core::Locator::global().put<AppDeviceSettingLogic>(std::make_shared<AppDeviceSettingLogic>());
}

core::RouteEntry AppDeviceSettingConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDeviceSettingPage; };
  entry.binding = &AppDeviceSettingBinding::dependencies;
  return entry;
}

QWidget* AppDeviceSettingConfig::getWidget() { return app_device_setting_config::keptRoute().getWidget(); }

void AppDeviceSettingConfig::dispose() { app_device_setting_config::keptRoute().dispose(); }

}  // namespace pages
