// The device information page ("健康" tab): its route description and binding. The
// route is not in the route table and nothing navigates to it by name; the
// device-management window keeps the page for its tab and ends it with itself, so the
// page never outlives the selection state it reads.
#pragma once

#include "core/route.h"

namespace pages {

class AppDeviceHealthBinding {
 public:
  // Registers a new controller with the locator, untagged.
  static void dependencies();
};

class AppDeviceHealthConfig {
 public:
  static constexpr const char* kRoute = "/device_health";
  static core::RouteEntry getPage();
};

}  // namespace pages
