// The plan editor's route arguments.
#pragma once

#include <optional>
#include <string>

#include "pages/app_device_plan_common/plan_type.h"

namespace pages {

struct AppDevicePlanEditArgs {
  model::ModelPtr model;
  std::optional<plans::PlanType> planType;  // none when absent
  bool isAdd = false;
  int selectIndex = 0;  // the edited plan's position in the kind's list; 0 when adding
  std::string refer;    // the opener ("DorPlanList"); not read
};

}  // namespace pages
