// The plan editor's view: title with a back button, the time rows, the weekday chips
// and the save bar. Work-mode rows and the delete row are not drawn here yet.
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
