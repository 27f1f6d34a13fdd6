// Closing extension windows: a window's context (the close handlers, its sub render
// windows, the live page's stop of its streams, its scene), the process's exit grace,
// an unused fresh window, a dropped connection and every window at once. A part of the
// window service; UI thread only.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "live_extension/service/window_scenes.h"
#include "live_extension/service/window_table.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"

namespace live_extension {

struct WindowClosingNeeds {
  WindowTable& windows;
  const pages::LiveExtensionMainHandlers& mainHandlers;
  // Rebuilds the contexts and the window list after the table changed.
  std::function<void()> refreshWindowSummaries;
  std::shared_ptr<bool> alive;
};

class WindowClosing {
 public:
  static constexpr std::chrono::milliseconds kExitGrace{6000};
  using ClosingHandler = std::function<QCoro::Task<void>(LiveExtensionWindowSceneSource)>;

  explicit WindowClosing(WindowClosingNeeds needs) : needs_(std::move(needs)) {}

  void addWindowClosingHandler(ClosingHandler handler) { closingHandlers_.push_back(std::move(handler)); }
  // Marks the context closing, runs the close handlers, ends the sub render windows,
  // stops the window's streams, releases the scene and empties the cells. Once.
  QCoro::Task<void> closeContext(ExtensionWindowPtr window);
  // A window opened for a request that did not take it: told to shut down, its context
  // closed, its connection dropped.
  void closeUnusedConnection(const ExtensionWindowPtr& window);
  void onConnectionClosed(const ExtensionWindowPtr& window);
  // Every window told to shut down and ended together; pending launches fail; the
  // table is emptied.
  QCoro::Task<void> closeAll();

 private:
  // Closes the window's context, gives its process the exit grace (then kills it) and
  // drops its connection.
  QCoro::Task<void> endWindow(ExtensionWindowPtr window);

  WindowClosingNeeds needs_;
  std::vector<ClosingHandler> closingHandlers_;
};

}  // namespace live_extension
