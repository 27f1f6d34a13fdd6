#include "pages/app_device_ai_detection/app_device_ai_detection_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_page.h"

namespace pages {
namespace app_device_ai_detection_config {

core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppDeviceAiDetectionConfig::getPage);
  return route;
}

}  // namespace app_device_ai_detection_config

void AppDeviceAiDetectionBinding::dependencies() {
  core::Locator::global().put<AppDeviceAiDetectionLogic>(std::make_shared<AppDeviceAiDetectionLogic>());
}

core::RouteEntry AppDeviceAiDetectionConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDeviceAiDetectionPage; };
  entry.binding = &AppDeviceAiDetectionBinding::dependencies;
  return entry;
}

QWidget* AppDeviceAiDetectionConfig::getWidget() { return app_device_ai_detection_config::keptRoute().getWidget(); }

void AppDeviceAiDetectionConfig::dispose() { app_device_ai_detection_config::keptRoute().dispose(); }

}  // namespace pages
