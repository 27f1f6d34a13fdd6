// The page's operations behind an extension window's stop, over the live page's parts
// (play all and reconnects, camera and NVR play, sound, the player's events, the right
// panel's playable channels).
#pragma once

#include "pages/app_video_preview/parts/live_extension_window_stop.h"

namespace pages {

class LiveCameraPlay;
class LiveDeviceDirectory;
class LiveNvrPlay;
class LivePlayerEvents;
class LiveReconnectLogic;
class LiveSoundLogic;
class TheRightLogic;

struct LiveExtensionStopParts {
  LiveDeviceDirectory& devices;
  LiveReconnectLogic& reconnect;
  LiveNvrPlay& nvrPlay;
  LiveCameraPlay& cameraPlay;
  LiveSoundLogic& sound;
  LivePlayerEvents& playerEvents;
  TheRightLogic& right;
};

class LiveExtensionControllerStops final : public LiveExtensionStopOps {
 public:
  explicit LiveExtensionControllerStops(LiveExtensionStopParts parts) : parts_(parts) {}

  int advancePlayAllBatch() override;
  void clearDeferredPlayAllTasks() override;
  void forgetReconnect(const std::string& deviceId, const LiveExtensionWindowContext& leaving) override;
  std::shared_ptr<model::DeviceDesktop> desktopOf(const std::string& deviceId) override;
  uint64_t playableNvrMask(const model::DeviceDesktop& nvr) const override;
  QCoro::Task<bool> stopNvrLiveStream(std::string deviceId, int channel) override;
  QCoro::Task<void> stopLivePlay(std::string deviceId, bool onlyStopCgi) override;
  QCoro::Task<void> closeAudio(std::string deviceId, std::vector<int64_t> textures) override;
  void initePrimaryControlState(player_binding::VideoControlState& control, model::DeviceDesktop& desktop,
                                int channel) override;

 private:
  LiveExtensionStopParts parts_;
};

}  // namespace pages
