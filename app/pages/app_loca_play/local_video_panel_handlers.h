// The handlers of the device-recording tab's video panel: what the grid's cells, the
// layout switcher and the page control ask of the tab. The player is told in its
// device-recording mode; play, speed and record go to the replay part, sound to the
// sound part, snapshots to the device list and full screen to the window's full-screen
// controller. The controller's `LocalVideoPanelLogic` face forwards to this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player_binding/player_modes.h"

namespace player_binding {
class AppPlayerDesktop;
}
namespace widgets {
class AppDeviceLogic;
class DeviceVideoSyncService;
}  // namespace widgets

namespace pages {

class AppLocalPlayState;

namespace local_play {

class LocalReplayAudio;

// The replay part's operations the panel starts.
struct LocalPanelReplayPorts {
  std::function<QCoro::Task<bool>(std::string deviceId, bool pause, int slot)> switchPause;
  std::function<QCoro::Task<void>(int64_t textureId, double speed)> setReplaySpeed;
  std::function<void(int64_t textureId, bool recording)> toggleRecordingM;
};

// The speeds of a cell's menu: an NVR channel's, else a camera's (also for no device).
const std::vector<double>& nvrReplaySpeeds();
const std::vector<double>& cameraReplaySpeeds();

class LocalVideoPanelHandlers final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRecordMode = 1;

  LocalVideoPanelHandlers(AppLocalPlayState& state, player_binding::AppPlayerDesktop& player,
                          widgets::DeviceVideoSyncService& sync, widgets::AppDeviceLogic& devices,
                          LocalReplayAudio& audio, LocalPanelReplayPorts replay, QObject* parent = nullptr);

  std::vector<double> getSpeedList(int64_t textureId) const;
  void snapshoot(int64_t textureId);
  void enterFullscreen(int playMode, int layoutIndex, std::optional<int64_t> txtId = std::nullopt);
  void handleSpeedChange(int64_t textureId, double speed);
  void handleRecording(int64_t textureId, bool recording);
  QCoro::Task<bool> handleAudioVolumeChange(int64_t textureId, int volume);
  void handleAudioListen(int64_t textureId, bool on);
  // Pauses or resumes the device shown when the cell is among its replay cells.
  QCoro::Task<void> handlePlayPause(int64_t textureId, bool play);
  QCoro::Task<void> updatePlayerPage(int page, int layoutIndex);
  QCoro::Task<void> handleLayoutChange(player_binding::LayoutMode mode);
  QCoro::Task<void> handleVideoSwap(int from, int to);
  void handleVideoTap(int position);

 private:
  AppLocalPlayState& state_;
  player_binding::AppPlayerDesktop& player_;
  widgets::DeviceVideoSyncService& sync_;
  widgets::AppDeviceLogic& devices_;
  LocalReplayAudio& audio_;
  LocalPanelReplayPorts replay_;
};

}  // namespace local_play
}  // namespace pages
