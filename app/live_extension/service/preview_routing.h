// Routing a live view the main window has no room for into an extension window: the
// refusals, the serial routing chain in call order, the window choice with its blocked
// cells, a new window behind both questions, the page's start within 90 s and the
// batched failure notice. A part of the window service; UI thread only.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/rx.h"
#include "live_extension/service/window_closing.h"
#include "live_extension/service/window_launch.h"
#include "live_extension/service/window_state_sync.h"
#include "live_extension/service/window_table.h"
#include "pages/app_video_preview/serial_chain.h"

namespace live_extension {

struct PreviewRoutingNeeds {
  WindowTable& windows;
  const pages::LiveExtensionMainHandlers& mainHandlers;
  WindowLaunch& launch;
  WindowClosing& closing;
  WindowStateSync& stateSync;
  pages::SerialChain& routingTail;
  core::Rx<bool>& operationInProgress;
  std::function<void(const QString&)> snack;
  // True in a window process, which routes nothing.
  std::function<bool()> isChild;
  QObject* timerOwner = nullptr;
  std::shared_ptr<bool> alive;
};

class PreviewRouting {
 public:
  static constexpr int kMaxCellsPerRequest = 64;  // one window's cells
  static constexpr std::chrono::milliseconds kPreviewStartLimit{90000};
  static constexpr std::chrono::milliseconds kPreviewFailureNoticeDelay{5000};

  explicit PreviewRouting(PreviewRoutingNeeds needs) : needs_(std::move(needs)) {}
  ~PreviewRouting() { previewFailureNoticeTimer_.cancel(); }
  PreviewRouting(const PreviewRouting&) = delete;
  PreviewRouting& operator=(const PreviewRouting&) = delete;

  // Cells a request needs: the set bits of an NVR mask (none when it is 0), else the
  // camera's count, at least 1.
  static int requiredCells(const pages::LiveExtensionPreviewRequest& request);
  QCoro::Task<bool> routePreview(pages::LiveExtensionPreviewRequest request);

 private:
  QCoro::Task<bool> routePreviewLocked(pages::LiveExtensionPreviewRequest request);
  QCoro::Task<pages::LiveExtensionPreviewResult> startPreviewWithinLimit(ExtensionWindowPtr window,
                                                                       pages::LiveExtensionPreviewRequest request);
  void schedulePreviewFailureNotice();
  void showSnack(const char* key) const;

  PreviewRoutingNeeds needs_;
  int pendingPreviewFailureCount_ = 0;
  core::TimerHandle previewFailureNoticeTimer_;
};

}  // namespace live_extension
