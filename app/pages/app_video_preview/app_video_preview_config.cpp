/*
 * Describes the live page as a route entry, with its name, page factory and controller binding,
 * and serves a kept page made from that same entry, so both ways of showing it share one
 * definition.
 */
#include "pages/app_video_preview/app_video_preview_config.h"

#include <memory>

#include "core/cached_page_route.h"
#include "core/service_locator.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/app_video_preview_page.h"

namespace pages {
namespace app_video_preview_config {

core::CachedPageRoute& keptRoute() {
  // Built on the first call and shared from then on, so getWidget and dispose act on the same kept
  // page.
  static core::CachedPageRoute route(&AppVideoPreviewConfig::getPage);
  return route;
}

}  // namespace app_video_preview_config

void AppVideoPreviewBinding::dependencies() {
  core::Locator::global().put<AppVideoPreviewLogic>(std::make_shared<AppVideoPreviewLogic>());
}

core::RouteEntry AppVideoPreviewConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppVideoPreviewPage; };
  entry.binding = &AppVideoPreviewBinding::dependencies;
  return entry;
}

QWidget* AppVideoPreviewConfig::getWidget() { return app_video_preview_config::keptRoute().getWidget(); }

void AppVideoPreviewConfig::dispose() { app_video_preview_config::keptRoute().dispose(); }

}  // namespace pages
