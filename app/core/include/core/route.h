// Routes: rows of a route table and the routes a navigator holds at run time.
#pragma once

#include <QString>
#include <any>
#include <functional>
#include <vector>

#include "core/service_locator.h"

class QWidget;

namespace core {

// One row of a route table.
struct RouteEntry {
  QString name;
  // Makes the page view; empty for a route whose page is not there yet (it then shows
  // a PlaceholderPage).
  std::function<QWidget*()> page;
  // Registers the page's controller(s) with the locator when the page is built.
  std::function<void()> binding;
  // Back gesture of touch screens; kept with the row, no effect on the desktop.
  bool swipeBack = true;
};

using RouteTable = std::vector<RouteEntry>;

// Looks a row up by name; null when the table has none.
const RouteEntry* findRoute(const RouteTable& table, const QString& name);

enum class RouteKind {
  Page,    // a page of the navigator's stack
  Dialog,  // a modal dialog shown over the pages
  Popup,   // a menu or other transient window shown over the pages
};

// A route as the navigator and its observers see it.
struct Route {
  RouteId id = kNoRoute;
  QString name;
  RouteKind kind = RouteKind::Page;
  std::any arguments;

  bool isPage() const { return kind == RouteKind::Page; }
};

}  // namespace core

namespace core {

// Makes the page of `entry` for the route `route`: runs the binding and the page
// builder inside a locator RouteScope of the route, then builds the view when it is a
// PageView. `runBinding` false makes a new view of a route built before. A route
// without a page builder gets a PlaceholderPage. When the binding or the builder
// throws, what they registered is deleted again before the exception goes on.
QWidget* buildRoutePage(const RouteEntry& entry, RouteId route, Locator& locator, bool runBinding = true);

}  // namespace core
