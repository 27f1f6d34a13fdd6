// The add-device page's route ("/add_device") and its binding, and the page kept for
// the home page's add-device tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppAddDeviceBinding {
 public:
  // Registers a new controller with the locator (an existing one stays).
  static void dependencies();
};

class AppAddDeviceConfig {
 public:
  static constexpr const char* kRoute = "/add_device";
  static core::RouteEntry getPage();
  // The page built once from getPage and kept, with its controller.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over.
  static void dispose();
};

}  // namespace pages
