// The AOV interval page's route "/work_mode_time_space" and its binding.
#pragma once

#include <any>

#include "core/route.h"

namespace pages {

class AppDoorbellTimeSpaceBinding {
 public:
  static void dependencies(std::any argsData);
};

class AppDoorbellTimeSpaceConfig {
 public:
  static constexpr const char* kRoute = "/work_mode_time_space";
  static core::RouteEntry getPage();
};

}  // namespace pages
