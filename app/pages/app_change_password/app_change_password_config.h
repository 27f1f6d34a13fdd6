// The change-password page's route "/change_password" (inside the password dialog).
#pragma once

#include "core/route.h"

namespace pages {

class AppChangePasswordConfig {
 public:
  static constexpr const char* kRoute = "/change_password";
  static core::RouteEntry getPage();
};

}  // namespace pages
