// The page's operations behind a drop into an extension window and its position save,
// over the live page's parts (saved positions, the main cells' counts, the device list,
// the drops' NVR channels, the stream quality, the start in a window, the player).
#pragma once

#include <functional>

#include "pages/app_video_preview/parts/live_extension_drop.h"

namespace core {
class KvStore;
}
namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class LiveDrops;
class LiveNotificationEntry;
class LiveResolutionLogic;
class MainCellAllocator;
class SavedLivePositions;
class SavedPositionSource;

struct LiveExtensionDropParts {
  SavedLivePositions& saved;
  SavedPositionSource& savedSource;
  MainCellAllocator& allocator;
  LiveNotificationEntry& notificationEntry;
  LiveDrops& drops;
  LiveResolutionLogic& resolution;
  player_binding::AppPlayerDesktop* player = nullptr;
  // The start in a window (the page's `startLiveExtensionPreview`).
  std::function<QCoro::Task<LiveExtensionPreviewResult>(LiveExtensionWindowContext&, LiveExtensionPreviewRequest)> start;
};

class LiveExtensionControllerDrops final : public LiveExtensionDropOps {
 public:
  explicit LiveExtensionControllerDrops(LiveExtensionDropParts parts) : parts_(std::move(parts)) {}

  QCoro::Task<void> refreshSavedPositions() override;
  bool isSavedPositionReservedByAnotherOwner(int position, const std::string& deviceId, int channel) const override;
  std::set<int> blockedSavedPositionsForDevice(const std::string& deviceId,
                                               const std::optional<std::set<int>>& ownChannels) const override;
  std::optional<LiveSavedPositionConflictAction> rememberedConflictAction() const override;
  void rememberConflictAction(LiveSavedPositionConflictAction action) override;
  QCoro::Task<std::shared_ptr<model::DeviceDesktop>> waitForDesktopDevice(std::string deviceId) override;
  QCoro::Task<uint64_t> missingNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr,
                                          LivePreviewDragPayload payload) override;
  QCoro::Task<bool> confirmNvrMainStreamIfNeeded(std::shared_ptr<model::DeviceDesktop> nvr, uint64_t liveMask) override;
  bool isNvrMainStream(const model::DeviceDesktop& nvr, uint64_t liveMask) const override;
  int normalLiveRequiredSlots(const std::string& deviceId) const override;
  QCoro::Task<LiveExtensionPreviewResult> startLiveExtensionPreview(LiveExtensionWindowContext& context,
                                                                    LiveExtensionPreviewRequest request) override;
  QCoro::Task<std::optional<int64_t>> signedInUserId() override;
  QCoro::Task<std::optional<std::vector<int32_t>>> livePositionsOf(std::string deviceId) override;
  void storeLivePositions(int64_t userId, const std::string& deviceId, const std::vector<int32_t>& positions) override;

 private:
  LiveExtensionDropParts parts_;
};

}  // namespace pages
