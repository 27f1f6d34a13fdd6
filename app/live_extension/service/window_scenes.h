// The range scenes of the extension windows (one page-scene lease per window, replaced
// one at a time on a chain of its own) and each window's sub render windows. A part of
// the window service; UI thread only.
#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "live_extension/service/window_table.h"
#include "pages/app_video_preview/serial_chain.h"

namespace live_extension {

struct LiveExtensionWindowSceneSource {
  int windowId = 0;
  int basePosition = 0;
  int capacity = 64;
  int layoutType = 11;
  int page = 0;
};

struct WindowScenesNeeds {
  const WindowTable& windows;
  ChildLauncher* launcher = nullptr;
  pages::PageSceneLeaseService* leases = nullptr;
  std::function<QCoro::Task<bool>()> ensureRenderPipeServer;
  std::string pipeName;
  std::shared_ptr<bool> alive;
};

class WindowScenes {
 public:
  explicit WindowScenes(WindowScenesNeeds needs) : needs_(std::move(needs)) {}

  // The window's scene of that layout and page, after every earlier replacement: its
  // texture id, -1 when refused or failed (the old scene stays).
  QCoro::Task<int64_t> replaceRangeScene(ExtensionWindowPtr window, int layoutType, int page);
  // A sub render window of the window's current page; ended with the window.
  QCoro::Task<bool> openContextSubWindow(ExtensionWindowPtr window);
  std::optional<LiveExtensionWindowSceneSource> sceneSource(int windowId) const;

 private:
  QCoro::Task<int64_t> replaceRangeSceneNow(ExtensionWindowPtr window, int layoutType, int page);

  WindowScenesNeeds needs_;
  pages::SerialChain sceneReplaceTail_{"live extension scenes"};
};

}  // namespace live_extension
