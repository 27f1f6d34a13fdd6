#include "pages/app_device_plan_edit/app_device_plan_edit_config.h"

#include "core/navigator.h"
#include "core/service_locator.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_logic.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_page.h"

namespace pages {

void AppDevicePlanEditBinding::dependencies(std::any argsData) {
  core::Locator::global().put<AppDevicePlanEditLogic>(std::make_shared<AppDevicePlanEditLogic>(std::move(argsData)));
}

core::RouteEntry AppDevicePlanEditConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDevicePlanEditPage; };
  entry.binding = [] { AppDevicePlanEditBinding::dependencies(core::Navigator::buildingArguments()); };
  return entry;
}

}  // namespace pages
