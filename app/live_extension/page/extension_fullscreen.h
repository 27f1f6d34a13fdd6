// A live extension window's full screen: the whole window, or one cell (the single
// layout on the cell's page, asked of the main window, with the layout and page before
// it kept once for the way back; "进入全屏失败" when the main window refuses). Escape
// and the way back by any road (also the window manager's) ask for the kept layout
// and page again. UI thread only.
#pragma once

#include <QString>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/result.h"
#include "core/rx.h"
#include "live_extension/link/live_extension_framing.h"
#include "live_extension/page/extension_window_control.h"

namespace live_extension {

struct FullscreenNeeds {
  const core::Rx<int>& layoutType;
  const core::Rx<int>& currentPage;
  const core::Rx<std::vector<int64_t>>& textureIds;
  // What the views show.
  core::Rx<bool>& isWindowFullscreen;
  core::Rx<bool>& showFullscreenControls;
  ExtensionWindowControl* window = nullptr;
  std::function<void(const QString&)> snack;
  // "layout" to the main window, and its reply's scene for the page.
  std::function<QCoro::Task<core::Result<Json>>(Json arguments)> requestLayout;
  std::function<void(const core::Result<Json>&)> applySceneResponse;
  std::function<bool()> closing;
};

class ExtensionFullscreen {
 public:
  explicit ExtensionFullscreen(FullscreenNeeds needs);
  ~ExtensionFullscreen();

  // The whole window full screen, or back (with the cell's earlier layout and page).
  QCoro::Task<void> toggleWindowFullscreen();
  QCoro::Task<void> enterCellFullscreen(int64_t textureId);
  QCoro::Task<void> exitFullscreen();
  // The window became or stopped being full screen by any means.
  void onWindowEnterFullScreen();
  void onWindowLeaveFullScreen();
  // Escape pressed: leaves full screen; true when the key was used.
  bool handleKeyEvent(int key, bool pressed);

 private:
  QCoro::Task<void> restoreCellFullscreenLayout();

  FullscreenNeeds needs_;
  std::optional<int> layoutBeforeCellFullscreen_;
  std::optional<int> pageBeforeCellFullscreen_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace live_extension
