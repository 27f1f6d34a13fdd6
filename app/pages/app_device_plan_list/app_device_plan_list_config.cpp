/*
 * Ties the plan list's route to its page and controller: the entry's page function makes the
 * widget, and its binding registers a controller, built from the route's arguments, in the global
 * locator.
 */
#include "pages/app_device_plan_list/app_device_plan_list_config.h"

#include "core/navigator.h"
#include "core/service_locator.h"
#include "pages/app_device_plan_list/app_device_plan_list_logic.h"
#include "pages/app_device_plan_list/app_device_plan_list_page.h"

namespace pages {

void AppDevicePlanListBinding::dependencies(std::any argsData) {
  core::Locator::global().put<AppDevicePlanListLogic>(std::make_shared<AppDevicePlanListLogic>(std::move(argsData)));
}

core::RouteEntry AppDevicePlanListConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDevicePlanListPage; };
  // The arguments are fetched when the binding runs, not when the entry is made.
  entry.binding = [] { AppDevicePlanListBinding::dependencies(core::Navigator::buildingArguments()); };
  return entry;
}

}  // namespace pages
