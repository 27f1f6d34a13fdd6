#include "pages/app_cloud_play/app_cloud_play_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/app_cloud_play_page.h"

namespace pages {
namespace app_cloud_play_config {

core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppCloudPlayConfig::getPage);
  return route;
}

}  // namespace app_cloud_play_config

void AppCloudPlayBinding::dependencies() {
  core::Locator::global().put<AppCloudPlayLogic>(std::make_shared<AppCloudPlayLogic>());
}

core::RouteEntry AppCloudPlayConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppCloudPlayPage; };
  entry.binding = &AppCloudPlayBinding::dependencies;
  return entry;
}

QWidget* AppCloudPlayConfig::getWidget() { return app_cloud_play_config::keptRoute().getWidget(); }

void AppCloudPlayConfig::dispose() { app_cloud_play_config::keptRoute().dispose(); }

}  // namespace pages
