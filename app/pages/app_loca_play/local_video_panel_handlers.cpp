#include "pages/app_loca_play/local_video_panel_handlers.h"

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_loca_play/local_replay_audio.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/common/replay_grid_handlers.h"
#include "player_binding/app_player_desktop.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::local_play {

const std::vector<double>& nvrReplaySpeeds() {
  static const std::vector<double> speeds{0.5, 1.0, 2.0, 4.0, 8.0, 16.0};
  return speeds;
}

const std::vector<double>& cameraReplaySpeeds() {
  static const std::vector<double> speeds{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 4.0};
  return speeds;
}

LocalVideoPanelHandlers::LocalVideoPanelHandlers(AppLocalPlayState& state, player_binding::AppPlayerDesktop& player,
                                                 widgets::DeviceVideoSyncService& sync,
                                                 widgets::AppDeviceLogic& devices, LocalReplayAudio& audio,
                                                 LocalPanelReplayPorts replay, QObject* parent)
    : QObject(parent),
      state_(state),
      player_(player),
      sync_(sync),
      devices_(devices),
      audio_(audio),
      replay_(std::move(replay)) {}

std::vector<double> LocalVideoPanelHandlers::getSpeedList(int64_t textureId) const {
  const std::string* shown = sync_.videoToDeviceMap.find(textureId);
  const auto desktop = shown ? devices_.getDModelById(*shown) : nullptr;
  return desktop && desktop->isNvr ? nvrReplaySpeeds() : cameraReplaySpeeds();
}

void LocalVideoPanelHandlers::snapshoot(int64_t textureId) {
  core::launch(devices_.snapshoot(textureId, kRecordMode), "record replay snapshot");
}

void LocalVideoPanelHandlers::enterFullscreen(int playMode, int layoutIndex, std::optional<int64_t> txtId) {
  core::launch(FullscreenController::to().enterFullscreen(playMode, layoutIndex, txtId), "record replay full screen");
}

void LocalVideoPanelHandlers::handleSpeedChange(int64_t textureId, double speed) {
  if (replay_.setReplaySpeed) core::launch(replay_.setReplaySpeed(textureId, speed), "record replay speed");
}

void LocalVideoPanelHandlers::handleRecording(int64_t textureId, bool recording) {
  if (replay_.toggleRecordingM) replay_.toggleRecordingM(textureId, recording);
}

QCoro::Task<bool> LocalVideoPanelHandlers::handleAudioVolumeChange(int64_t textureId, int volume) {
  return audio_.setAudioVolume(textureId, volume);
}

void LocalVideoPanelHandlers::handleAudioListen(int64_t textureId, bool on) {
  core::launch(audio_.toggleAudioListen(textureId, on), "record replay listen");
}

QCoro::Task<void> LocalVideoPanelHandlers::handlePlayPause(int64_t textureId, bool play) {
  const auto deviceId = replay_grid::deviceOwningCell(sync_, sync_.deviceIdToVideoMapRplay, textureId);
  if (!deviceId || !replay_.switchPause) co_return;
  auto switching = replay_.switchPause(*deviceId, !play, -1);
  (void)co_await std::move(switching);
}

QCoro::Task<void> LocalVideoPanelHandlers::updatePlayerPage(int page, int layoutIndex) {
  return replay_grid::changePage(this, replay_grid::gridFieldsOf(state_), player_, kRecordMode, page, layoutIndex);
}

QCoro::Task<void> LocalVideoPanelHandlers::handleLayoutChange(player_binding::LayoutMode mode) {
  return replay_grid::changeLayout(this, replay_grid::gridFieldsOf(state_), player_, kRecordMode, mode, sync_);
}

QCoro::Task<void> LocalVideoPanelHandlers::handleVideoSwap(int from, int to) {
  return replay_grid::swapCells(this, replay_grid::gridFieldsOf(state_), player_, kRecordMode, from, to);
}

void LocalVideoPanelHandlers::handleVideoTap(int position) { state_.selectedTextureIndex.set(position); }

}  // namespace pages::local_play
