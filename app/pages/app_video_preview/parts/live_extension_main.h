// The main window's side of the extension windows: the handlers the live page hands the
// extension-window service at start-up (stop a device's streams, start a preview the
// service routes back, the main window's cell count). Until the extension windows exist
// the handlers stop nothing and start no preview. Owned by the page's controller; UI
// thread only.
#pragma once

namespace pages {

class LiveExtensionWindowService;

class LiveExtensionMain {
 public:
  explicit LiveExtensionMain(LiveExtensionWindowService& extensions) : extensions_(extensions) {}

  // Hands the service the main window's handlers.
  void configureMainWindow();

 private:
  LiveExtensionWindowService& extensions_;
};

}  // namespace pages
