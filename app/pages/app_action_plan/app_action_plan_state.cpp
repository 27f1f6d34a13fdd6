/*
 * Fills the weekday labels, translated once at construction, in the order the chips use.
 */
#include "pages/app_action_plan/app_action_plan_state.h"

#include "translations/tr.h"

namespace pages {

AppActionPlanState::AppActionPlanState() {
  for (const char* key : {"周日", "周一", "周二", "周三", "周四", "周五", "周六"}) normalWeeks.push_back(shell::trKey(key));
}

}  // namespace pages
