// The live page's route ("/preview") and its binding, and the live page kept for the
// home page's live tab.
#pragma once

#include "core/route.h"

class QWidget;

namespace pages {

class AppVideoPreviewBinding {
 public:
  // Registers a new controller (not permanent) with the locator.
  static void dependencies();
};

class AppVideoPreviewConfig {
 public:
  static constexpr const char* kRoute = "/preview";
  // The route row: "/preview" with the live page and its binding.
  static core::RouteEntry getPage();
  // The live page built once from getPage and kept (the home page's live tab).
  static QWidget* getWidget();
  // Disposes the kept page and its controller; the next getWidget starts over.
  static void dispose();
};

}  // namespace pages
