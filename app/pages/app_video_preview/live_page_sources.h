// What the cell placement and the saved positions read, answered from the services
// around the live page: the device video sync service's control states and live
// texture lists, the device list, the extension window service, the signed-in user and
// the settings box.
#pragma once

#include <functional>

#include "pages/app_video_preview/live_page_services.h"
#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/saved_live_positions.h"

namespace widgets {
class DeviceVideoSyncService;
}

namespace pages {

class LivePageSources final : public LivePlacementSources, public SavedPositionSource {
 public:
  explicit LivePageSources(const LivePageServices& services) : services_(services) {}

  // The process-wide sync service (registered by the controller's construction).
  static widgets::DeviceVideoSyncService& sync();

  std::optional<LiveCellStream> streamOfTexture(int textureId) const override;
  std::vector<int> liveTexturesOf(const std::string& deviceId) const override;
  int liveChannelCount(const std::string& deviceId) const override;
  bool extensionPlays(const std::string& deviceId) const override;
  const LiveExtensionWindowContext* extensionContextFor(int position) const override;
  QCoro::Task<bool> routePreview(LiveExtensionPreviewRequest request) override;

  std::optional<int64_t> signedInUserId() const override;
  core::KvStore* settingsBox() const override { return services_.settingsBox; }
  std::vector<SavedPositionDevice> desktopDevices() const override;
  // The NVR's channel models from the device store.
  QCoro::Task<void> hydrateNvrChannels(std::string deviceId) override;
  bool isNvrChannelUnavailable(const std::string& deviceId, int channel) const override;
  // Calls `holdWaitingNvrChannel` for a channel that waits for its wake-up or connection.
  void holdSavedNvrChannel(const std::string& deviceId, int channel, int position) override;
  // Makes the waiting cell (set by the controller).
  std::function<void(model::DeviceDesktop& nvr, int channel, int position, NvrChannelAvailability availability)>
      holdWaitingNvrChannel;

 private:
  const LivePageServices& services_;
};

}  // namespace pages
