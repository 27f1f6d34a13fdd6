// A page shown inside another page (a tab) from a route that is built once and kept:
// the first getWidget runs the route's binding and makes the view; later calls return
// the same view and the same controllers, however often the host rebuilds. dispose()
// deletes the view and every locator entry bound to the route; the next getWidget
// starts a new route with new controllers.
#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "core/route.h"

class QWidget;

namespace core {

class CachedPageRoute {
 public:
  explicit CachedPageRoute(std::function<RouteEntry()> getPage, Locator* locator = nullptr);
  // Leaves the route alone: a kept route lives until dispose() or the process ends.
  ~CachedPageRoute() = default;
  CachedPageRoute(const CachedPageRoute&) = delete;
  CachedPageRoute& operator=(const CachedPageRoute&) = delete;

  // The page view of the cached route, built on first use. When its host deleted the
  // view, a new view is made for the same route without running the binding again.
  QWidget* getWidget();
  void dispose();

  bool isCached() const { return route_ != kNoRoute; }
  RouteId routeId() const { return route_; }
  // The row, made by getPage on first use.
  const RouteEntry& entry();

 private:
  std::function<RouteEntry()> get_page_;
  Locator* locator_;
  std::optional<RouteEntry> entry_;
  RouteId route_ = kNoRoute;
  QPointer<QWidget> widget_;
};

}  // namespace core
