// The video panel's face of the cloud playback controller (AppCloudPlayLogic, which
// mixes this class in): what the grid's cells, the layout switcher and the page control
// ask of the tab. Everything goes to the native player in its cloud mode and to the
// video sync service's cloud maps.
#pragma once

#include <QCoroTask>
#include <cstdint>

#include "player_binding/player_modes.h"

namespace pages {

class AppCloudPlayLogic;

class CloudVideoPanelLogic {
 public:
  static constexpr const char* kTypeName = "CloudVideoPanelLogic";
  virtual ~CloudVideoPanelLogic() = default;

  // Saves a picture of the cell (the device list reports the outcome).
  QCoro::Task<void> snapshoot(int64_t textureId);
  // Two page positions; the texture list follows only the player's true answer.
  QCoro::Task<void> handleVideoSwap(int dragged, int target);
  // One cell (`textureId` above 0) or the whole layout in full screen.
  QCoro::Task<void> enterFullscreen(int playMode, int layoutIndex, int64_t textureId);
  // Shows the page last used in that layout.
  QCoro::Task<void> handleLayoutChange(player_binding::LayoutMode mode);
  QCoro::Task<void> handleSpeedChange(int64_t textureId, double speed);
  // Cloud cells have no record control.
  void handleRecording() {}
  QCoro::Task<void> handleAudioVolumeChange(int64_t textureId, int volume);
  QCoro::Task<void> handleAudioListen(int64_t textureId, bool listening);
  // Pauses or resumes the device that owns the cell; a texture no device owns does nothing.
  QCoro::Task<void> handlePlayPause(int64_t textureId, bool playing);
  void handleVideoTap(int globalIndex);
  QCoro::Task<void> updatePlayerPage(int page, int layoutIndex);

 private:
  AppCloudPlayLogic& controller();
};

}  // namespace pages
