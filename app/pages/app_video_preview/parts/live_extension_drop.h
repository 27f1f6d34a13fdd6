// A drop on a cell of an extension window (its "dropPreview" action): the arguments and
// the payload checked, the saved-position conflict settled by the window's choice or
// the stored one, the NVR channels or camera cells asked for, and the start in that
// cell or the next free one. Also the window's "savePositions". Owned by the page's
// controller; UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_extension_records.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"
#include "pages/app_video_preview/saved_position_conflict_policy.h"

namespace model {
class DeviceDesktop;
}

namespace pages {

class AppVideoPreviewState;
class LiveExtensionWindowContext;

// The page's operations a drop into a window is made of (the controller's; tests fake
// them).
class LiveExtensionDropOps {
 public:
  virtual ~LiveExtensionDropOps() = default;
  // Reloads the saved positions (forced).
  virtual QCoro::Task<void> refreshSavedPositions() = 0;
  virtual bool isSavedPositionReservedByAnotherOwner(int position, const std::string& deviceId, int channel) const = 0;
  virtual std::set<int> blockedSavedPositionsForDevice(const std::string& deviceId,
                                                       const std::optional<std::set<int>>& ownChannels) const = 0;
  virtual std::optional<LiveSavedPositionConflictAction> rememberedConflictAction() const = 0;
  virtual void rememberConflictAction(LiveSavedPositionConflictAction action) = 0;
  // The device's list entry, waited for while the list loads; null when it never comes.
  virtual QCoro::Task<std::shared_ptr<model::DeviceDesktop>> waitForDesktopDevice(std::string deviceId) = 0;
  // The payload's available NVR channels that have no cell yet (after the NVR's status).
  virtual QCoro::Task<uint64_t> missingNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr,
                                                  LivePreviewDragPayload payload) = 0;
  virtual QCoro::Task<bool> confirmNvrMainStreamIfNeeded(std::shared_ptr<model::DeviceDesktop> nvr,
                                                         uint64_t liveMask) = 0;
  virtual bool isNvrMainStream(const model::DeviceDesktop& nvr, uint64_t liveMask) const = 0;
  // Cells a camera still needs (0 when it plays somewhere already).
  virtual int normalLiveRequiredSlots(const std::string& deviceId) const = 0;
  virtual QCoro::Task<LiveExtensionPreviewResult> startLiveExtensionPreview(LiveExtensionWindowContext& context,
                                                                            LiveExtensionPreviewRequest request) = 0;
  virtual QCoro::Task<std::optional<int64_t>> signedInUserId() = 0;
  // The native player's live positions of the device's sources; none without a session,
  // a client handle or an answer.
  virtual QCoro::Task<std::optional<std::vector<int32_t>>> livePositionsOf(std::string deviceId) = 0;
  virtual void storeLivePositions(int64_t userId, const std::string& deviceId, const std::vector<int32_t>& positions) = 0;
};

struct LiveExtensionDropNeeds {
  AppVideoPreviewState& state;
  LiveExtensionDropOps& ops;
};

class LiveExtensionDrop {
 public:
  using Json = nlohmann::json;

  explicit LiveExtensionDrop(LiveExtensionDropNeeds needs) : needs_(needs) {}
  ~LiveExtensionDrop() { *alive_ = false; }
  LiveExtensionDrop(const LiveExtensionDrop&) = delete;
  LiveExtensionDrop& operator=(const LiveExtensionDrop&) = delete;

  // Always a reply map: "success", and "error" or one of the flags
  // "requiresSavedPositionConfirmation" and "cancelled".
  QCoro::Task<Json> _dropLivePreviewToExtensionSlot(LiveExtensionWindowContext& context, Json arguments);
  // Stores where the window's devices play (the player's positions of all their
  // sources) as their saved positions.
  QCoro::Task<void> _saveLiveExtensionPositions(const LiveExtensionWindowContext& context);

 private:
  LiveExtensionDropNeeds needs_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pages
