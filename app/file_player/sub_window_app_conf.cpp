/*
 * Builds a route entry from the name, a function that makes a new page on each call and the
 * binding's function, then passes the three parts to the shell's page table.
 */
#include "file_player/sub_window_app_conf.h"

#include "file_player/sub_window_app_bind.h"
#include "file_player/sub_window_app_page.h"
#include "shell/startup/app_pages.h"

namespace file_player {

core::RouteEntry SubWindowAppConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new SubWindowAppPage; };
  entry.binding = &SubWindowAppBinding::dependencies;
  return entry;
}

void registerSubWindowPages() {
  const core::RouteEntry entry = SubWindowAppConfig::getPage();
  (void)shell::AppPages::setPage(entry.name, entry.page, entry.binding);
}

}  // namespace file_player
