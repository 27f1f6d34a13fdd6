// The memory-card recording tab's route ("/device_tf_video") and its binding, and the
// page kept for the device-management window's tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppDeviceTfVideoBinding {
 public:
  // Registers a new controller with the locator, untagged.
  static void dependencies();
};

class AppDeviceTfVideoConfig {
 public:
  static constexpr const char* kRoute = "/device_tf_video";
  static core::RouteEntry getPage();
  // The page built once from getPage and kept, with its controller.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over.
  static void dispose();
};

}  // namespace pages
