// The plan list's view: title with a back button, the kind's head, the body (the
// empty view, or the note over the plan cards) and the add bar.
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
