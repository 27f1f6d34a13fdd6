// What the plan list's views follow.
#pragma once

#include <QString>
#include <any>
#include <vector>

#include "core/rx.h"
#include "pages/app_device_plan_common/plan_type.h"

namespace pages {

class AppDevicePlanListState {
 public:
  static constexpr const char* kTypeName = "AppDevicePlanListState";

  core::Rx<model::ModelPtr> deviceModel;
  std::any argsData;
  plans::PlanType planType = plans::PlanType::none;
  // "周日" ... "周六" translated, Sunday first.
  std::vector<QString> normalWeeks;

  AppDevicePlanListState();
};

}  // namespace pages
