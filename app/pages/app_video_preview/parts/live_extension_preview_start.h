// Starting a live view in an extension window: the window's cells are reserved, an
// NVR's channels are paired with them (and wait there while their NVR wakes), the
// device is connected, and the main window's own start operations play it at the
// reserved global positions. Whatever way the start ends without a picture, the
// reservations, owners and waiting cells it made are returned; a window that closed
// during any wait starts nothing, and a stream that started as it closed is stopped
// again. UI thread only.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_extension_records.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"

namespace model {
class DeviceDesktop;
}

namespace pages {

class LiveExtensionWindowContext;

// The main window's operations a start is made of (the controller's; tests fake them).
class LiveExtensionStartOps {
 public:
  virtual ~LiveExtensionStartOps() = default;
  virtual bool isAutomaticReconnectSuppressed(const std::string& deviceId) const = 0;
  // The device's list entry, waited for while the list loads; null when it never comes.
  virtual QCoro::Task<std::shared_ptr<model::DeviceDesktop>> waitForDesktopDevice(std::string deviceId) = 0;
  virtual bool hasRetainedMainPreviewPosition(const std::string& deviceId) const = 0;
  // Cells a camera still needs (0 when it plays somewhere already).
  virtual int normalLiveRequiredSlots(const std::string& deviceId) const = 0;
  // The channels of `mask` that can play and have no cell yet.
  virtual uint64_t missingPlayableNvrChannels(model::DeviceDesktop& nvr, uint64_t mask) const = 0;
  // Marks the channel's cell as waiting for its NVR when the channel waits.
  virtual void setNvrWaitingSlot(model::DeviceDesktop& nvr, int channel, int position) = 0;
  // Releases the waiting cell at `position` when it is the device's (no notification).
  virtual bool releaseNvrWaitingSlot(int position, const std::string& deviceId) = 0;
  virtual void notifyNvrWaitingSlotsChanged() = 0;
  virtual std::map<std::string, PackedInt32Dynamic>& previewPositions() = 0;
  // Connects the device, waking it when it sleeps.
  virtual QCoro::Task<void> connectDevice(std::shared_ptr<model::DeviceDesktop> device) = 0;
  // Plays the camera at its `previewPositions` without a capacity check.
  virtual QCoro::Task<bool> startLivePlay(std::string deviceId, bool automaticReconnect) = 0;
  virtual QCoro::Task<bool> playNvrLiveStream(std::string deviceId, uint64_t liveMask, uint64_t resolutionMask) = 0;
  // Takes back a start that played after its window closed: the camera, or the NVR's
  // `nvrChannels`, stopped.
  virtual QCoro::Task<void> withdrawLivePreview(std::string deviceId, std::optional<uint64_t> nvrChannels) = 0;
};

class LiveExtensionPreviewStart {
 public:
  static constexpr int kAttempts = 3;
  static constexpr std::chrono::milliseconds kRetryStep{600};  // the k-th retry waits k steps
  static constexpr std::chrono::milliseconds kSettle{350};

  explicit LiveExtensionPreviewStart(LiveExtensionStartOps& ops) : ops_(ops) {}
  // A start still running ends without touching the page; it still returns its cells.
  ~LiveExtensionPreviewStart();
  LiveExtensionPreviewStart(const LiveExtensionPreviewStart&) = delete;
  LiveExtensionPreviewStart& operator=(const LiveExtensionPreviewStart&) = delete;

  // Reserves the cells in `context` and starts the stream there. The context must
  // outlive the call (the service holds it).
  QCoro::Task<LiveExtensionPreviewResult> startLiveExtensionPreview(LiveExtensionWindowContext& context,
                                                                    LiveExtensionPreviewRequest request);

 private:
  LiveExtensionStartOps& ops_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pages
