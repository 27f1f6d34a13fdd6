// The native player's live events on the page: a started play takes its cell, a
// texture that changed size or went away updates the cells and marks, a broken-down
// play leaves a disconnected or waiting cell (or gives an NVR channel's cell up) and
// asks for a reconnect, a stalled play starts again, the microphone's states reach the
// sound part. Owned by the page's controller; UI thread only. Every operation that
// awaits holds a guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>

#include "engine/encodable_value.h"

namespace model {
class DeviceDesktop;
}
namespace player_binding {
class VideoControlState;
}

namespace pages {

class AppVideoPreviewState;
class LiveCameraPlay;
class LiveCovers;
class LiveDeviceDirectory;
class LiveExtensionWindowService;
class LiveListSelection;
class LiveNvrWaitingSlots;
class LiveReconnectLogic;
class LiveResolutionLogic;
class LiveSoundLogic;
class LiveTimeLimitLogic;

// What the live events ask of the page: the play-all mark of an NVR whose channel gave
// its cell up.
class LivePlayerEventRequests {
 public:
  virtual ~LivePlayerEventRequests() = default;
  virtual void syncNvrPlayAll(model::DeviceDesktop& nvr) = 0;
  // An extension cell's texture changed (new above 0) or went away, after the window's
  // context took the change; a withdrawn texture's timed-out overlay. Nothing by default.
  virtual QCoro::Task<void> syncExtensionTextureState(std::shared_ptr<model::DeviceDesktop>, int, int, int) {
    co_return;
  }
  virtual void handleDetachedTextureOverlayState(int) {}
};

struct LivePlayerEventsNeeds {
  AppVideoPreviewState& state;
  LiveDeviceDirectory& devices;
  LiveExtensionWindowService& extensions;
  LiveCameraPlay& cameraPlay;
  LiveCovers& covers;
  LiveTimeLimitLogic& timeLimit;
  LiveNvrWaitingSlots& nvrWaiting;
  LiveReconnectLogic& reconnect;
  LiveListSelection& selection;
  LiveResolutionLogic& resolution;
  LiveSoundLogic& sound;
  LivePlayerEventRequests& page;
};

class LivePlayerEvents final : public QObject {
  Q_OBJECT

 public:
  explicit LivePlayerEvents(LivePlayerEventsNeeds needs);

  // One event of the player's live channel: [handle, name, arguments...]. Anything
  // malformed is ignored.
  QCoro::Task<void> _onCommandListener(engine::EncodableValue event);
  player_binding::VideoControlState& _initePrimaryVideoControlState(player_binding::VideoControlState& control,
                                                                     model::DeviceDesktop& device, int channel);
  // The page closed: a stalled play no longer starts again.
  void close() { closed_ = true; }

 private:
  AppVideoPreviewState& state() const { return state_; }
  void onLivePlayOk(int64_t clientPtr, int texture, int position, int channel);
  QCoro::Task<void> onTextureSizeChanged(int64_t clientPtr, int oldTexture, int newTexture, int channel);
  void onLivePlayBreakDown(int texture, int channel);
  // The player ended a live play that brought no picture for its stall time while the
  // session stayed up; its cells broke down just before. The stream starts again.
  QCoro::Task<void> onLivePlayStalled(int64_t clientPtr, int64_t quietMs);

  AppVideoPreviewState& state_;
  LiveDeviceDirectory& devices_;
  LiveExtensionWindowService& extensions_;
  LiveCameraPlay& cameraPlay_;
  LiveCovers& covers_;
  LiveTimeLimitLogic& timeLimit_;
  LiveNvrWaitingSlots& nvrWaiting_;
  LiveReconnectLogic& reconnect_;
  LiveListSelection& selection_;
  LiveResolutionLogic& resolution_;
  LiveSoundLogic& sound_;
  LivePlayerEventRequests& page_;
  bool closed_ = false;
};

}  // namespace pages
