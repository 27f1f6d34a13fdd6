// The device settings page's route ("/device_setting") and its binding, and the page
// kept for the device-management page's first tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppDeviceSettingBinding {
 public:
  // Registers a new controller with the locator, untagged.
  static void dependencies();
};

class AppDeviceSettingConfig {
 public:
  static constexpr const char* kRoute = "/device_setting";
  static core::RouteEntry getPage();
  // The page built once from getPage and kept, with its controller.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over.
  static void dispose();
};

}  // namespace pages
