#include "pages/app_loca_play/app_loca_play_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/app_loca_play_page.h"

namespace pages {
namespace app_loca_play_config {

core::CachedPageRoute& keptRoute() {
  static core::CachedPageRoute route(&AppLocalPlayConfig::getPage);
  return route;
}

}  // namespace app_loca_play_config

void AppLocalPlayBinding::dependencies() {
  core::Locator::global().put<AppLocalPlayLogic>(std::make_shared<AppLocalPlayLogic>());
}

core::RouteEntry AppLocalPlayConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppLocalPlayPage; };
  entry.binding = &AppLocalPlayBinding::dependencies;
  return entry;
}

QWidget* AppLocalPlayConfig::getWidget() { return app_loca_play_config::keptRoute().getWidget(); }

void AppLocalPlayConfig::dispose() { app_loca_play_config::keptRoute().dispose(); }

}  // namespace pages
