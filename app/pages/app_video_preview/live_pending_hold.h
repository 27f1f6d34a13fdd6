// Releases the main positions a granted capacity check held for a device when its start
// ends, however it ends (an error included), unless the controller is gone.
#pragma once

#include <QPointer>
#include <string>

#include "pages/app_video_preview/app_video_preview_logic.h"

namespace pages {

class PendingMainHold {
 public:
  PendingMainHold(QPointer<AppVideoPreviewLogic> owner, std::string deviceId)
      : owner_(std::move(owner)), deviceId_(std::move(deviceId)) {}
  PendingMainHold(const PendingMainHold&) = delete;
  PendingMainHold& operator=(const PendingMainHold&) = delete;
  ~PendingMainHold() {
    if (owner_) owner_->allocator().releasePendingMainLivePositions(deviceId_);
  }

 private:
  QPointer<AppVideoPreviewLogic> owner_;
  std::string deviceId_;
};

}  // namespace pages
