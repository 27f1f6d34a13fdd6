// The plan editor's view: title with a back button, for work-mode plans the working
// mode and AOV interval rows, the time rows, the weekday chips, the delete row when
// editing, and the save bar.
#pragma once

#include "core/page_view.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_logic.h"

namespace pages {

class AppDevicePlanEditPage : public core::GetPageView<AppDevicePlanEditLogic> {
  Q_OBJECT

 protected:
  QWidget* buildLayout() override;
};

}  // namespace pages
