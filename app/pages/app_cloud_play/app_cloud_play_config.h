// The cloud playback tab's route ("/cloud_play") and its binding, and the page kept for
// the home page's cloud tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppCloudPlayBinding {
 public:
  // Registers a new controller with the locator (the device-list controller and the
  // video sync service must be registered already).
  static void dependencies();
};

class AppCloudPlayConfig {
 public:
  static constexpr const char* kRoute = "/cloud_play";
  // The route row: "/cloud_play" with the cloud playback page and its binding.
  static core::RouteEntry getPage();
  // The page built once from getPage and kept: the same page and controller on every
  // call until dispose.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over with a
  // new controller and a fresh state.
  static void dispose();
};

}  // namespace pages
