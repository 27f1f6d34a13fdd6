// The AI detection tab's route ("/device_ai_detection") and its binding, and the page
// kept for the device-management window's AI detection tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppDeviceAiDetectionBinding {
 public:
  // Registers a new controller with the locator, untagged.
  static void dependencies();
};

class AppDeviceAiDetectionConfig {
 public:
  static constexpr const char* kRoute = "/device_ai_detection";
  static core::RouteEntry getPage();
  // The page built once from getPage and kept, with its controller.
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over.
  static void dispose();
};

}  // namespace pages
