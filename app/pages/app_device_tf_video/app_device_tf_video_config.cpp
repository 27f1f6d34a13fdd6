/*
 * Wires the tab into navigation: getPage describes the route with its page factory and binding,
 * while getWidget and dispose go through one process-wide cached route built on getPage.
 */
#include "pages/app_device_tf_video/app_device_tf_video_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_device_tf_video/app_device_tf_video_logic.h"
#include "pages/app_device_tf_video/app_device_tf_video_page.h"

namespace pages {
namespace app_device_tf_video_config {

// A function-local static, so the cached route is constructed on first use and getWidget and
// dispose act on the same object.
core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppDeviceTfVideoConfig::getPage);
  return route;
}

}  // namespace app_device_tf_video_config

void AppDeviceTfVideoBinding::dependencies() {
  core::Locator::global().put<AppDeviceTfVideoLogic>(std::make_shared<AppDeviceTfVideoLogic>());
}

core::RouteEntry AppDeviceTfVideoConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDeviceTfVideoPage; };
  entry.binding = &AppDeviceTfVideoBinding::dependencies;
  return entry;
}

QWidget* AppDeviceTfVideoConfig::getWidget() { return app_device_tf_video_config::keptRoute().getWidget(); }

void AppDeviceTfVideoConfig::dispose() { app_device_tf_video_config::keptRoute().dispose(); }

}  // namespace pages
