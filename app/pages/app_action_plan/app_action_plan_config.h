// The record-plan dialog's route "/device_action_plan" and its binding.
#pragma once

#include <any>

#include "core/route.h"

namespace pages {

class AppActionPlanBinding {
 public:
  static void dependencies(std::any argsData);
};

class AppActionPlanConfig {
 public:
  static constexpr const char* kRoute = "/device_action_plan";
  static core::RouteEntry getPage();
};

}  // namespace pages
