// The plan editor's route "/device_plan_edit" and its binding: the binding makes the
// controller from the route's arguments (those a nested navigator builds it with).
#pragma once

#include <any>

#include "core/route.h"

namespace pages {

class AppDevicePlanEditBinding {
 public:
  static void dependencies(std::any argsData);
};

class AppDevicePlanEditConfig {
 public:
  static constexpr const char* kRoute = "/device_plan_edit";
  static core::RouteEntry getPage();
};

}  // namespace pages
