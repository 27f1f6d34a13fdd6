// The drag of a live view out of the device list: the payload being dragged, and while
// live extension windows are open the hand-over of the drag to the runner's drag between
// windows — inside the window at most once per 32 ms and only when an extension window's
// drop target lies under the cursor, at the window's edge without that condition, never
// while a call is outstanding. UI thread only.
#pragma once

#include <QPoint>
#include <QSize>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/rx.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"

namespace pages {

class CrossWindowDragService;

class LiveListDrag {
 public:
  static constexpr std::chrono::milliseconds kProbeInterval{32};
  static constexpr int kEdge = 2;

  struct Sources {
    // The page state's published payload (the video panel shows drop targets while set).
    core::Rx<std::optional<LivePreviewDragPayload>>* published = nullptr;
    std::function<bool()> hasOpenExtensionWindows;
    // The logical size of the platform's first screen; none without a screen.
    std::function<std::optional<QSize>()> screenSize;
    std::shared_ptr<CrossWindowDragService> crossWindow;
  };

  explicit LiveListDrag(Sources sources) : sources_(std::move(sources)) {}

  void begin(LivePreviewDragPayload payload);
  void update(QPoint globalPosition);
  void end();

  const std::optional<LivePreviewDragPayload>& activePayload() const { return active_; }
  bool crossWindowDragStarted() const { return outstanding_->started; }
  std::optional<std::chrono::milliseconds> lastProbeAt() const { return lastProbeAt_; }

  // The first screen's logical size (its geometry), none without a screen.
  static std::optional<QSize> firstScreenSize();

 private:
  // Shared with the outstanding call, which may complete after this object is gone.
  struct Outstanding {
    bool started = false;
  };

  Sources sources_;
  std::optional<LivePreviewDragPayload> active_;
  std::shared_ptr<Outstanding> outstanding_ = std::make_shared<Outstanding>();
  std::optional<std::chrono::milliseconds> lastProbeAt_;
};

}  // namespace pages
