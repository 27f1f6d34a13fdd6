// What the cell placement and the saved positions read, answered from the services
// around the live page: the device video sync service's control states and live
// texture lists, the device list, the extension window service, the signed-in user and
// the settings box.
#pragma once

#include "pages/app_video_preview/live_page_services.h"
#include "pages/app_video_preview/live_placement_sources.h"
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
  // NVR channel lists and waiting cells come with the NVR live play.
  QCoro::Task<void> hydrateNvrChannels(std::string) override { co_return; }
  bool isNvrChannelUnavailable(const std::string&, int) const override { return false; }
  void holdSavedNvrChannel(const std::string&, int, int) override {}

 private:
  const LivePageServices& services_;
};

}  // namespace pages
