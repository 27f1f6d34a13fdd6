#include "pages/app_doorbell_time_space/app_doorbell_time_space_config.h"

#include "core/navigator.h"
#include "core/service_locator.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_logic.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_page.h"

namespace pages {

void AppDoorbellTimeSpaceBinding::dependencies(std::any argsData) {
  core::Locator::global().put<AppDoorbellTimeSpaceLogic>(std::make_shared<AppDoorbellTimeSpaceLogic>(std::move(argsData)));
}

core::RouteEntry AppDoorbellTimeSpaceConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDoorbellTimeSpacePage; };
  entry.binding = [] { AppDoorbellTimeSpaceBinding::dependencies(core::Navigator::buildingArguments()); };
  return entry;
}

}  // namespace pages
