// The detection and alarm tab's route ("/device_monitor") and its binding, and the page
// kept for the device-management window's monitor tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppDeviceMonitorBinding {
 public:
  // Registers a new controller with the locator, untagged.
  static void dependencies();
};

class AppDeviceMonitorConfig {
 public:
  static constexpr const char* kRoute = "/device_monitor";
  static core::RouteEntry getPage();
  // The page built once from getPage and kept, with its controller.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over.
  static void dispose();
};

}  // namespace pages
