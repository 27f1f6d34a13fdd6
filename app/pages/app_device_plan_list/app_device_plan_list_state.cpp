/*
 * Translates the seven weekday names once at construction, so the chips keep that moment's
 * language.
 */
#include "pages/app_device_plan_list/app_device_plan_list_state.h"

#include "translations/tr.h"

namespace pages {

AppDevicePlanListState::AppDevicePlanListState() {
  for (const char* key : {"周日", "周一", "周二", "周三", "周四", "周五", "周六"}) normalWeeks.push_back(shell::trKey(key));
}

}  // namespace pages
