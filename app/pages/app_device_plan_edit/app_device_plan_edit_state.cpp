#include "pages/app_device_plan_edit/app_device_plan_edit_state.h"

#include "translations/tr.h"

namespace pages {

AppDevicePlanEditState::AppDevicePlanEditState() {
  for (const char* key : {"周日", "周一", "周二", "周三", "周四", "周五", "周六"}) normalWeeks.push_back(shell::trKey(key));
}

}  // namespace pages
