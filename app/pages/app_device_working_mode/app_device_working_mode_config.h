// The working-mode page's route ("/device_work_mode") and its binding, and the page
// kept for the device-management window's last tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppDeviceWorkingModeBinding {
 public:
  // Registers a new controller with the locator, untagged.
  static void dependencies();
};

class AppDeviceWorkingModeConfig {
 public:
  static constexpr const char* kRoute = "/device_work_mode";
  static core::RouteEntry getPage();
  // The page built once from getPage and kept, with its controller.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over.
  static void dispose();
};

}  // namespace pages
