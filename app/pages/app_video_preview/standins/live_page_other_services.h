// The cross-window drag service and the local-playback refresh as the live page reaches
// them. Until the drag service exists the page runs on `NoCrossWindowDrag`: no drag
// leaves the main window. The refresh is the device-recording tab's
// (pages/app_loca_play/local_playback_refresh.h).
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>

#include "pages/app_video_preview/live_preview_drag_payload.h"

namespace model {
class DeviceModel;
}

namespace pages {

class CrossWindowDragService {
 public:
  static constexpr const char* kTypeName = "CrossWindowDragService";
  virtual ~CrossWindowDragService() = default;
  // Hands the drag of `payload` (its map form) to the runner; with
  // `requireDropTargetUnderCursor` only when an extension window's drop target lies
  // under the cursor. False when the runner did not take it.
  virtual QCoro::Task<bool> startDrag(QVariantMap payload, bool requireDropTargetUnderCursor) = 0;
};

class NoCrossWindowDrag final : public CrossWindowDragService {
 public:
  QCoro::Task<bool> startDrag(QVariantMap, bool) override { co_return false; }
};

class LocalPlaybackRefresh {
 public:
  static constexpr const char* kTypeName = "LocalPlaybackRefresh";
  virtual ~LocalPlaybackRefresh() = default;
  // Reloads the device's recordings and recording days.
  virtual QCoro::Task<void> refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) = 0;
};

}  // namespace pages
