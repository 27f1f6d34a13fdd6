/*
 * Builds a page widget on first request and keeps its entry and route id, so a widget destroyed
 * since is rebuilt under the same route until dispose ends it.
 */
#include "core/cached_page_route.h"

#include <QWidget>

namespace core {

CachedPageRoute::CachedPageRoute(std::function<RouteEntry()> getPage, Locator* locator)
    : get_page_(std::move(getPage)), locator_(locator ? locator : &Locator::global()) {}

const RouteEntry& CachedPageRoute::entry() {
  if (!entry_) entry_ = get_page_();
  return *entry_;
}

QWidget* CachedPageRoute::getWidget() {
  if (route_ == kNoRoute) {
    const RouteId route = Locator::newRouteId();
    widget_ = buildRoutePage(entry(), route, *locator_, true);
    route_ = route;
  } else if (!widget_) {
    widget_ = buildRoutePage(entry(), route_, *locator_, false);
  }
  return widget_;
}

void CachedPageRoute::dispose() {
  if (route_ == kNoRoute) return;
  // The entry outlives this, so a later getWidget builds again under a new id.
  delete widget_.data();
  locator_->disposeRoute(route_);
  route_ = kNoRoute;
}

}  // namespace core
