// The device-recording tab's route ("/local_play") and its binding, and the page kept
// for the home page's device-recording tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppLocalPlayBinding {
 public:
  // Registers a new controller with the locator, without a tag, unless one is
  // registered already (the device-list controller must be registered already).
  static void dependencies();
};

class AppLocalPlayConfig {
 public:
  static constexpr const char* kRoute = "/local_play";
  // The route row: "/local_play" with the device-recording page and its binding.
  static core::RouteEntry getPage();
  // The page built once from getPage and kept: the same page and controller on every
  // call until dispose.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; nothing without one. The next getWidget
  // starts over with a new controller.
  static void dispose();
};

}  // namespace pages
