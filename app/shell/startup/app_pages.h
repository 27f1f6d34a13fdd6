// The route tables of the roots: the main window's pages and the sub render window's
// pages. Every page comes with later work; until a row gets its page builder and
// binding, the route shows a placeholder page with its name.
#pragma once

#include <QString>
#include <functional>

#include "core/route.h"

namespace shell {

class AppPages {
 public:
  static constexpr const char* kMainRoute = "/main";
  static constexpr const char* kMultiScreenVideoRoute = "/main_multi_screen_video";

  // The main window's 16 routes, in table order.
  static const core::RouteTable& pages();
  // The sub render window's one route.
  static const core::RouteTable& subPages();

  // Gives the row `route` of either table its page builder and binding (the pages
  // register themselves before the start-up runs). False when no table has such a row.
  static bool setPage(const QString& route, std::function<QWidget*()> page, std::function<void()> binding);

  // A page kept outside the navigator (a tab's page its configuration holds) gives the
  // disposal of its route and controllers; one per route, a later one replaces it.
  static void setPageDisposal(const QString& route, std::function<void()> dispose);
  // Drops every route of the main window's navigator and deletes their pages at once,
  // then runs the kept pages' disposals (the process is about to end for an update).
  static void disposePages();
};

}  // namespace shell
