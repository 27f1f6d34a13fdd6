/*
 * Builds the dialog's route entry and puts its controller into the locator. The binding callback
 * reads the navigator's arguments when it runs, not when getPage() builds the entry, so each
 * opening gets its own.
 */
#include "pages/app_action_plan/app_action_plan_config.h"

#include "core/navigator.h"
#include "core/service_locator.h"
#include "pages/app_action_plan/app_action_plan_logic.h"
#include "pages/app_action_plan/app_action_plan_page.h"

namespace pages {

void AppActionPlanBinding::dependencies(std::any argsData) {
  core::Locator::global().put<AppActionPlanLogic>(std::make_shared<AppActionPlanLogic>(std::move(argsData)));
}

core::RouteEntry AppActionPlanConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppActionPlanPage; };
  entry.binding = [] { AppActionPlanBinding::dependencies(core::Navigator::buildingArguments()); };
  return entry;
}

}  // namespace pages
