// The plan list's route arguments.
#pragma once

#include <string>

#include "pages/app_device_plan_common/plan_type.h"

namespace pages {

struct AppDevicePlanListArgs {
  model::ModelPtr model;
  plans::PlanType planType = plans::PlanType::none;
  std::string refer;  // the opener ("DorMonitor", "DorWorkMode"); not read
};

}  // namespace pages
