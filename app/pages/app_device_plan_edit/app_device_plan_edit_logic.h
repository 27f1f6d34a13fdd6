// The plan editor's controller: loads the arguments and the edited plan, and is a
// front over its parts (time wheels, weekday chips, save), each registered in the
// locator under its own name so that each sub-view finds it.
#pragma once

#include <memory>

#include "core/super_put_controller.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_args.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_state.h"
#include "pages/app_device_plan_edit/delete_plan_logic.h"
#include "pages/app_device_plan_edit/save_plan_logic.h"
#include "pages/app_device_plan_edit/start_end_logic.h"
#include "pages/app_device_plan_edit/work_mode_plan_logic.h"

namespace pages {

class AppDevicePlanEditLogic : public core::SuperPutController<AppDevicePlanEditState> {
 public:
  static constexpr const char* kTypeName = "AppDevicePlanEditLogic";

  // `confirm` asks before a deletion, `showOptions` offers the working modes and
  // `askNightVision` shows the night-vision notice (the app's dialogs when none is given).
  explicit AppDevicePlanEditLogic(std::any argsData = {}, DeletePlanLogic::Confirm confirm = {},
                                  WorkModePlanLogic::ShowOptions showOptions = {},
                                  WorkModePlanLogic::AskNightVision askNightVision = {});

  void onInit() override;

  StartEndLogic& startEnd() { return start_end_; }
  WeekWidgetsLogic& weekWidgets() { return week_widgets_; }
  SavePlanLogic& savePlan() { return save_plan_; }
  DeletePlanLogic& deletePlan() { return delete_plan_; }
  WorkModePlanLogic& workModePlan() { return work_mode_; }

  QCoro::Task<bool> planEditSave() { return save_plan_.planEditSave(); }

 private:
  // Arguments and plan (steps 2 to 4 of the page start).
  void load(const AppDevicePlanEditArgs& args);

  StartEndLogic start_end_;
  WeekWidgetsLogic week_widgets_;
  SavePlanLogic save_plan_;
  DeletePlanLogic delete_plan_;
  WorkModePlanLogic work_mode_;
};

}  // namespace pages
