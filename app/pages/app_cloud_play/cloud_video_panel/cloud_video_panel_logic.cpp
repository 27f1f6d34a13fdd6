/*
 * Translates requests from the grid and the bar into calls on the full controller, its native
 * player and the sync service. Swaps, layout changes and page turns go through the shared
 * replay_grid handlers, which receive the cloud state's fields and the cloud mode; speed, volume,
 * listening and pausing go to the controller's own methods. Most methods are coroutines that
 * finish when the forwarded task does, while a tap just writes the state.
 */
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel_logic.h"

#include "core/coro.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/common/replay_grid_handlers.h"
#include "player_binding/app_player_desktop.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

// Valid only because this class is a base of AppCloudPlayLogic; any other derived class would make
// the cast undefined. It must not be used from this class's constructor or destructor, when the
// derived part does not exist.
AppCloudPlayLogic& CloudVideoPanelLogic::controller() { return static_cast<AppCloudPlayLogic&>(*this); }

QCoro::Task<void> CloudVideoPanelLogic::snapshoot(int64_t textureId) {
  AppCloudPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  auto saving = owner.deviceLogic.snapshoot(textureId, kCloudMode);
  co_await std::move(saving);
}

QCoro::Task<void> CloudVideoPanelLogic::handleVideoSwap(int dragged, int target) {
  AppCloudPlayLogic& owner = controller();
  auto swapping =
      replay_grid::swapCells(&owner, replay_grid::gridFieldsOf(owner.state()), owner.player_, kCloudMode, dragged, target);
  co_await std::move(swapping);
}

QCoro::Task<void> CloudVideoPanelLogic::enterFullscreen(int playMode, int layoutIndex, int64_t textureId) {
  auto entering = FullscreenController::to().enterFullscreen(
      playMode, layoutIndex, textureId > 0 ? std::optional<int64_t>(textureId) : std::nullopt);
  co_await std::move(entering);
}

QCoro::Task<void> CloudVideoPanelLogic::handleLayoutChange(player_binding::LayoutMode mode) {
  AppCloudPlayLogic& owner = controller();
  auto changing = replay_grid::changeLayout(&owner, replay_grid::gridFieldsOf(owner.state()), owner.player_, kCloudMode,
                                            mode, owner.sync());
  co_await std::move(changing);
}

QCoro::Task<void> CloudVideoPanelLogic::handleSpeedChange(int64_t textureId, double speed) {
  auto setting = controller().setCloudReplaySpeed(textureId, speed);
  co_await std::move(setting);
}

QCoro::Task<void> CloudVideoPanelLogic::handleAudioVolumeChange(int64_t textureId, int volume) {
  auto setting = controller().setAudioVolume(textureId, volume);
  (void)co_await std::move(setting);
}

QCoro::Task<void> CloudVideoPanelLogic::handleAudioListen(int64_t textureId, bool listening) {
  auto toggling = controller().toggleAudioListen(textureId, listening);
  co_await std::move(toggling);
}

QCoro::Task<void> CloudVideoPanelLogic::handlePlayPause(int64_t textureId, bool playing) {
  AppCloudPlayLogic& owner = controller();
  auto& sync = owner.sync();
  // The cell knows only its texture, while pausing works per device, so the owner is looked up
  // first in the cloud map.
  const auto deviceId = replay_grid::deviceOwningCell(sync, sync.deviceIdToVideoMapCloudRplay, textureId);
  if (!deviceId) co_return;
  // The flag is inverted: a cell that reports `playing` as true leads to a call with false.
  auto switching = owner.switchPause(*deviceId, !playing, -1);
  (void)co_await std::move(switching);
}

// Stores a grid index, not a texture id, despite the field's name.
void CloudVideoPanelLogic::handleVideoTap(int globalIndex) { controller().state().selectedTextureIndex.set(globalIndex); }

QCoro::Task<void> CloudVideoPanelLogic::updatePlayerPage(int page, int layoutIndex) {
  AppCloudPlayLogic& owner = controller();
  auto paging = replay_grid::changePage(&owner, replay_grid::gridFieldsOf(owner.state()), owner.player_, kCloudMode, page,
                                        layoutIndex);
  co_await std::move(paging);
}

}  // namespace pages
