// Releases the main positions a granted capacity check held for a device when its start
// ends, however it ends (an error included), unless the start's owner is gone.
#pragma once

#include <QObject>
#include <QPointer>
#include <string>

#include "pages/app_video_preview/main_cell_allocator.h"

namespace pages {

class PendingMainHold {
 public:
  PendingMainHold(QObject* owner, MainCellAllocator& allocator, std::string deviceId)
      : owner_(owner), allocator_(allocator), deviceId_(std::move(deviceId)) {}
  PendingMainHold(const PendingMainHold&) = delete;
  PendingMainHold& operator=(const PendingMainHold&) = delete;
  ~PendingMainHold() {
    if (owner_) allocator_.releasePendingMainLivePositions(deviceId_);
  }

 private:
  QPointer<QObject> owner_;
  MainCellAllocator& allocator_;
  std::string deviceId_;
};

}  // namespace pages
