// The plan list's view: title with a back button, TopTitle, the body (NoPlan, or the
// kind's card list: MotionPlan, HumanPlan, RecordtimePlan or PrivacyPlay) and the add
// bar. The body is rebuilt whenever the shown list changes.
#pragma once

#include "core/page_view.h"
#include "pages/app_device_plan_list/app_device_plan_list_logic.h"

namespace pages {

class AppDevicePlanListPage : public core::GetPageView<AppDevicePlanListLogic> {
  Q_OBJECT

 protected:
  QWidget* buildLayout() override;
};

}  // namespace pages
