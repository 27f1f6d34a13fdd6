// The commands an admitted window sends the main process: "status", "layout", "page",
// "openSubWindow", "close" and "action" (run by the live page). A part of the window
// service; UI thread only.
#pragma once

#include <QCoroTask>
#include <memory>
#include <string>

#include "live_extension/service/window_closing.h"
#include "live_extension/service/window_scenes.h"
#include "live_extension/service/window_state_sync.h"
#include "live_extension/service/window_table.h"

namespace live_extension {

struct WindowCommandsNeeds {
  WindowTable& windows;
  const pages::LiveExtensionMainHandlers& mainHandlers;
  WindowScenes& scenes;
  WindowStateSync& stateSync;
  WindowClosing& closing;
  std::string pipeName;
  std::shared_ptr<bool> alive;
};

class WindowCommands {
 public:
  explicit WindowCommands(WindowCommandsNeeds needs) : needs_(std::move(needs)) {}

  // The command's result; every refusal is {"success": false, "error": ...}.
  QCoro::Task<Json> handle(ExtensionWindowPtr window, std::string command, Json arguments);

 private:
  WindowCommandsNeeds needs_;
};

}  // namespace live_extension
