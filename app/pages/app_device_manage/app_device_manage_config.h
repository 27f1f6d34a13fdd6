// The device-management page's route ("/device_manage") and its binding, and the page
// kept for the home page's device-management tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppDeviceManageBinding {
 public:
  // Registers a new controller with the locator.
  static void dependencies();
};

class AppDeviceManageConfig {
 public:
  static constexpr const char* kRoute = "/device_manage";
  static core::RouteEntry getPage();
  // The page built once from getPage and kept, with its controller.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over.
  static void dispose();
};

}  // namespace pages
