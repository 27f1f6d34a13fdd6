// The record-plan dialog's route arguments.
#pragma once

#include <string>

#include "pages/app_device_plan_common/plan_type.h"

namespace pages {

struct AppActionPlanArgs {
  model::ModelPtr model;
  bool isAdd = false;
  int selectIndex = 0;  // the edited plan's position in the kind's list; 0 when adding
  plans::PlanType planType = plans::PlanType::none;
  std::string refer;  // the opener ("DevSetTf", "DevSetAlarm"); not read
};

}  // namespace pages
