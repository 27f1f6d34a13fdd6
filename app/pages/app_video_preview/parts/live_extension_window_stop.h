// Stopping an extension window's streams (its close and its "stop all"): the automatic
// starts that would refill the window are cancelled, the texture lists, playing flags,
// NVR masks and remembered positions are corrected before the first stop, the window's
// cameras and NVR channels are stopped one after another, and the window's textures and
// cells are freed, leaving the entries the main grid or another window still shows.
// Also the texture changes of an extension cell and the timed-out overlay of a texture
// that went away. Owned by the page's controller; UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_extension_records.h"

namespace model {
class DeviceDesktop;
}
namespace player_binding {
class VideoControlState;
}

namespace pages {

class AppVideoPreviewState;
class LiveExtensionWindowContext;
class LiveExtensionWindowService;

// The page's operations a window stop is made of (the controller's; tests fake them).
class LiveExtensionStopOps {
 public:
  virtual ~LiveExtensionStopOps() = default;
  // Starts a new play-all batch (older deferred starts are dropped); the new number.
  virtual int advancePlayAllBatch() = 0;
  // Clears the deferred play-all tasks of the device list's entries, when a list runs.
  virtual void clearDeferredPlayAllTasks() = 0;
  virtual void forgetReconnect(const std::string& deviceId, const LiveExtensionWindowContext& leaving) = 0;
  virtual std::shared_ptr<model::DeviceDesktop> desktopOf(const std::string& deviceId) = 0;
  virtual uint64_t playableNvrMask(const model::DeviceDesktop& nvr) const = 0;
  virtual QCoro::Task<bool> stopNvrLiveStream(std::string deviceId, int channel) = 0;
  virtual QCoro::Task<void> stopLivePlay(std::string deviceId, bool onlyStopCgi) = 0;
  virtual QCoro::Task<void> closeAudio(std::string deviceId, std::vector<int64_t> textures) = 0;
  virtual void initePrimaryControlState(player_binding::VideoControlState& control, model::DeviceDesktop& desktop,
                                        int channel) = 0;
};

struct LiveExtensionWindowStopNeeds {
  AppVideoPreviewState& state;
  LiveExtensionWindowService& extensions;
  LiveExtensionStopOps& ops;
};

class LiveExtensionWindowStop {
 public:
  explicit LiveExtensionWindowStop(LiveExtensionWindowStopNeeds needs) : needs_(needs) {}
  ~LiveExtensionWindowStop() { *alive_ = false; }
  LiveExtensionWindowStop(const LiveExtensionWindowStop&) = delete;
  LiveExtensionWindowStop& operator=(const LiveExtensionWindowStop&) = delete;

  // Stops everything the window shows and empties its context. The context must
  // outlive the call (the service holds it).
  QCoro::Task<void> stopLiveExtensionWindowStreams(LiveExtensionWindowContext& context);
  void _clearLiveExtensionWindowPlayingState(const LiveExtensionWindowContext& context,
                                             const std::vector<LiveExtensionStreamOwner>& owners,
                                             const std::set<int>& windowTextures);
  void _cancelAutomaticStartsForStoppedExtension(const LiveExtensionWindowContext& context);
  // The device's remembered positions from the textures it shows outside the window.
  void _rebuildPreviewPositionsWithoutWindow(const std::string& deviceId, const LiveExtensionWindowContext& context);

  // The player gave an extension cell a new texture (above 0) or withdrew it.
  QCoro::Task<void> _syncExtensionTextureState(std::shared_ptr<model::DeviceDesktop> entry, int oldTexture,
                                               int newTexture, int channel);
  // Clears the main grid's timed-out overlay of a texture that went away.
  void _handleDetachedTextureOverlayState(int texture);

 private:
  LiveExtensionWindowStopNeeds needs_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pages
