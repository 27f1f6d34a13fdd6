// The controller's start operations behind a start in an extension window, over the
// live page's parts (camera and NVR play, waiting cells, the main cells, the list).
#pragma once

#include "pages/app_video_preview/parts/live_extension_preview_start.h"

namespace pages {

class AppVideoPreviewState;
class LiveCameraPlay;
class LiveDeviceDirectory;
class LiveExtensionWindowService;
class LiveNotificationEntry;
class LiveNvrPlay;
class LiveNvrWaitingSlots;
class MainCellAllocator;

// Holds references only: the page owns the parts, and they must outlive the operations built from
// them.
struct LiveExtensionStartParts {
  AppVideoPreviewState& state;
  LiveExtensionWindowService& extensions;
  LiveDeviceDirectory& devices;
  LiveNotificationEntry& notificationEntry;
  MainCellAllocator& allocator;
  LiveNvrPlay& nvrPlay;
  LiveNvrWaitingSlots& waiting;
  LiveCameraPlay& cameraPlay;
};

// Keeps no state besides the references, so each answer reflects the page at the moment of the
// call.
class LiveExtensionControllerStarts final : public LiveExtensionStartOps {
 public:
  explicit LiveExtensionControllerStarts(LiveExtensionStartParts parts) : parts_(parts) {}

  bool isAutomaticReconnectSuppressed(const std::string& deviceId) const override;
  // The caller must check for null after the wait, since the device may not turn up.
  QCoro::Task<std::shared_ptr<model::DeviceDesktop>> waitForDesktopDevice(std::string deviceId) override;
  bool hasRetainedMainPreviewPosition(const std::string& deviceId) const override;
  int normalLiveRequiredSlots(const std::string& deviceId) const override;
  uint64_t missingPlayableNvrChannels(model::DeviceDesktop& nvr, uint64_t mask) const override;
  void setNvrWaitingSlot(model::DeviceDesktop& nvr, int channel, int position) override;
  // True only when a waiting cell was really released, which tells the caller whether a
  // notification is due.
  bool releaseNvrWaitingSlot(int position, const std::string& deviceId) override;
  void notifyNvrWaitingSlotsChanged() override;
  // The page's own map, not a copy: writing an entry changes where the device plays.
  std::map<std::string, PackedInt32Dynamic>& previewPositions() override;
  QCoro::Task<void> connectDevice(std::shared_ptr<model::DeviceDesktop> device) override;
  QCoro::Task<bool> startLivePlay(std::string deviceId, bool automaticReconnect) override;
  QCoro::Task<bool> playNvrLiveStream(std::string deviceId, uint64_t liveMask, uint64_t resolutionMask) override;
  // Reads parts_ again after each channel's wait, so this object must stay alive until the task
  // ends.
  QCoro::Task<void> withdrawLivePreview(std::string deviceId, std::optional<uint64_t> nvrChannels) override;

 private:
  LiveExtensionStartParts parts_;
};

}  // namespace pages
