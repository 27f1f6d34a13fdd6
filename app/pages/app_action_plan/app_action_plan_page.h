// The record-plan dialog's view: title "定时计划" with back and the save action, the
// start and end line, the four wheels with the next-day mark over their band, the
// weekday chips four to a row, and the delete button when editing.
#pragma once

#include "core/page_view.h"
#include "pages/app_action_plan/app_action_plan_logic.h"

namespace pages {

class AppActionPlanPage : public core::GetPageView<AppActionPlanLogic> {
  Q_OBJECT

 protected:
  QWidget* buildLayout() override;
};

}  // namespace pages
