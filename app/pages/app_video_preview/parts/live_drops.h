// Dropping a device, an NVR channel or a whole NVR on a main cell: the saved-position
// conflict, the automatic cell, the start with the cell as fixed position, and the hand
// over to an extension window when the main window has no room. Owned by the page's
// controller; UI thread only. Every operation that awaits holds a guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_preview_drag_payload.h"
#include "pages/app_video_preview/saved_position_conflict_policy.h"

namespace core {
class KvStore;
}
namespace model {
class DeviceDesktop;
}

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;
class LiveNotificationEntry;
class LiveNvrPlay;
class LivePlacementSources;
class LiveResolutionLogic;
class MainCellAllocator;
class SavedLivePositions;

// What a drop asks of live play: a camera started in the dropped cell (no extension
// window; `allowed` are the saved positions of others it may take), true when it plays.
class LiveDropPlay {
 public:
  virtual ~LiveDropPlay() = default;
  virtual QCoro::Task<bool> startDroppedCamera(std::string deviceId, int position, std::set<int> allowed) = 0;
};

struct LiveDropsNeeds {
  AppVideoPreviewState& state;
  LiveDeviceDirectory& devices;
  LivePlacementSources& sources;
  SavedLivePositions& saved;
  MainCellAllocator& allocator;
  core::KvStore* settingsBox;
  LiveNvrPlay& nvrPlay;
  LiveResolutionLogic& resolution;
  LiveDropPlay& play;
  LiveNotificationEntry& notificationEntry;
};

class LiveDrops final : public QObject {
  Q_OBJECT

 public:
  explicit LiveDrops(LiveDropsNeeds needs);

  // The page closed: a drop that still waits ends as failed.
  void close() { closed_ = true; }

  QCoro::Task<LivePreviewDropResult> dropDeviceToPreviewSlot(LivePreviewDragPayload payload, int position);
  // A drop on a main cell once its saved-position conflict is settled: true when the
  // device now plays (or an extension window took it).
  QCoro::Task<bool> _dropDeviceToPreviewSlotResolved(LivePreviewDragPayload payload, int position,
                                                     std::set<int> allowed);
  // A free cell for (device, channel): the visible page first, then the whole grid.
  std::optional<int> _findAutomaticManualDropPosition(const std::string& deviceId, int channel) const;
  // The global positions of the visible page's cells (-1 beyond the cells); empty
  // without a grid view.
  std::vector<int> getCurrentPageGlobalIndices() const;
  // The NVR channels a payload asks for (all, one, or one and those after it) that can
  // play and have no cell yet, after the NVR's status was asked for.
  QCoro::Task<uint64_t> _missingNvrChannelsOfPayload(std::shared_ptr<model::DeviceDesktop> nvr,
                                                     LivePreviewDragPayload payload);
  // Hands a dropped device the main window has no room for to an extension window; an
  // NVR's entry is awaited first (the list may not have it yet).
  QCoro::Task<bool> _routeManualDropToExtension(LivePreviewDragPayload payload);
  // The user's remembered answer to a saved-position conflict, else the dialog's.
  QCoro::Task<LiveSavedPositionConflictAction> _resolveSavedPositionConflictAction();

  // The conflict dialog of drops (null: the shell's dialog over the main window).
  std::shared_ptr<SavedPositionConflictDialog> savedPositionConflictDialog;
  // The main-stream confirmation of an NVR drop for its new live mask (empty: the
  // quality part's _confirmNvrMainStreamIfNeeded).
  std::function<QCoro::Task<bool>(std::shared_ptr<model::DeviceDesktop>, uint64_t liveMask)> confirmNvrMainStream;

 private:
  AppVideoPreviewState& state() const { return state_; }

  AppVideoPreviewState& state_;
  LiveDeviceDirectory& devices_;
  LivePlacementSources& sources_;
  SavedLivePositions& saved_;
  MainCellAllocator& allocator_;
  core::KvStore* settingsBox_;
  LiveNvrPlay& nvrPlay_;
  LiveResolutionLogic& resolution_;
  LiveDropPlay& play_;
  LiveNotificationEntry& notificationEntry_;
  bool closed_ = false;
};

}  // namespace pages
