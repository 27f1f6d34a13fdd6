// The record-plan dialog's controller: loads the arguments and the edited plan, and is
// a front over its five parts, each registered in the locator under its own name so
// that each view finds it.
#pragma once

#include <any>

#include "core/super_put_controller.h"
#include "pages/app_action_plan/action_plan_parts.h"
#include "pages/app_action_plan/app_action_plan_args.h"
#include "pages/app_action_plan/app_action_plan_state.h"

namespace pages {

class AppActionPlanLogic : public core::SuperPutController<AppActionPlanState> {
 public:
  static constexpr const char* kTypeName = "AppActionPlanLogic";

  explicit AppActionPlanLogic(std::any argsData = {});

  void onInit() override;

  PickerTimeLogic& pickerTime() { return picker_time_; }
  WeekWidgetLogic& weekWidget() { return week_widget_; }
  SaveButtonLogic& saveButton() { return save_button_; }
  DeleteButtonLogic& deleteButton() { return delete_button_; }

 private:
  void load(const AppActionPlanArgs& args);

  std::any args_;
  PickerTimeLogic picker_time_;
  TimeWidgetLogic time_widget_;
  WeekWidgetLogic week_widget_;
  SaveButtonLogic save_button_;
  DeleteButtonLogic delete_button_;
};

}  // namespace pages
