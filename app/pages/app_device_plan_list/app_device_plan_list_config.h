// The plan list's route "/device_plan_list" and its binding: the binding makes the
// controller from the route's arguments (those a nested navigator builds it with).
#pragma once

#include <any>

#include "core/route.h"

namespace pages {

class AppDevicePlanListBinding {
 public:
  static void dependencies(std::any argsData);
};

class AppDevicePlanListConfig {
 public:
  static constexpr const char* kRoute = "/device_plan_list";
  static core::RouteEntry getPage();
};

}  // namespace pages
