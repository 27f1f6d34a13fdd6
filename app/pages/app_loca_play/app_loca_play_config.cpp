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
  // The live page's refresh after a saved recording may have kept one for the process
  // already. A second one would register itself under the panel's and list's faces
  // and then be thrown away by put, leaving those faces pointing at nothing.
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<AppLocalPlayLogic>()) locator.put<AppLocalPlayLogic>(std::make_shared<AppLocalPlayLogic>());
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
