#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel_logic.h"

#include "core/coro.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/chrome/fullscreen_controller.h"
#include "player_binding/app_player_desktop.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace cloud_video_panel_logic {

constexpr int kCloudMode = 2;  // the player's cloud mode

int globalIndexOf(const AppCloudPlayState& state, int position) {
  if (!state.videoLayoutManager) return position;
  return static_cast<int>(state.videoLayoutManager->mapPageIndexToGlobalIndex(position));
}

}  // namespace cloud_video_panel_logic

using namespace cloud_video_panel_logic;

AppCloudPlayLogic& CloudVideoPanelLogic::controller() { return static_cast<AppCloudPlayLogic&>(*this); }

QCoro::Task<void> CloudVideoPanelLogic::snapshoot(int64_t textureId) {
  AppCloudPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  auto saving = owner.deviceLogic.snapshoot(textureId, kCloudMode);
  co_await std::move(saving);
}

QCoro::Task<void> CloudVideoPanelLogic::handleVideoSwap(int dragged, int target) {
  AppCloudPlayLogic& owner = controller();
  const int from = globalIndexOf(owner.state(), dragged);
  const int to = globalIndexOf(owner.state(), target);
  if (from < 0 || to < 0 || from >= AppCloudPlayState::kCellCount || to >= AppCloudPlayState::kCellCount) co_return;
  auto self = core::guard(&owner);
  auto switching = owner.player_.switchPosition(kCloudMode, from, to);
  const bool swapped = player_binding::isTrue(co_await std::move(switching));
  CORE_GUARD_OR_RETURN(self);
  // The texture list and the native layout never disagree.
  if (!swapped) co_return;
  owner.state().textureIds.update(
      [&](std::vector<int>& ids) { std::swap(ids.at(static_cast<size_t>(from)), ids.at(static_cast<size_t>(to))); });
}

QCoro::Task<void> CloudVideoPanelLogic::enterFullscreen(int playMode, int layoutIndex, int64_t textureId) {
  auto entering = FullscreenController::to().enterFullscreen(
      playMode, layoutIndex, textureId > 0 ? std::optional<int64_t>(textureId) : std::nullopt);
  co_await std::move(entering);
}

QCoro::Task<void> CloudVideoPanelLogic::handleLayoutChange(player_binding::LayoutMode mode) {
  AppCloudPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  const int index = player_binding::indexOf(mode);
  auto setting = owner.player_.setLayoutType(kCloudMode, index);
  (void)co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self);
  AppCloudPlayState& state = owner.state();
  state.currentLayoutMode.set(mode);
  const auto& pages = state.currentModeCurrentPage.value();
  state.currentPage.set(index >= 0 && static_cast<size_t>(index) < pages.size() ? pages[static_cast<size_t>(index)] : 0);
  owner.sync().switchLayoutMode(mode);
}

QCoro::Task<void> CloudVideoPanelLogic::handleSpeedChange(int64_t textureId, double speed) {
  auto setting = controller().setCloudReplaySpeed(textureId, speed);
  co_await std::move(setting);
}

QCoro::Task<void> CloudVideoPanelLogic::handleAudioVolumeChange(int64_t textureId, int volume) {
  auto setting = controller().setAudioVolume(static_cast<int>(textureId), volume);
  (void)co_await std::move(setting);
}

QCoro::Task<void> CloudVideoPanelLogic::handleAudioListen(int64_t textureId, bool listening) {
  auto toggling = controller().toggleAudioListen(static_cast<int>(textureId), listening);
  co_await std::move(toggling);
}

QCoro::Task<void> CloudVideoPanelLogic::handlePlayPause(int64_t textureId, bool playing) {
  AppCloudPlayLogic& owner = controller();
  auto& sync = owner.sync();
  const std::string* owned = sync.videoToDeviceMap.find(textureId);
  if (!owned) co_return;
  const std::string deviceId = *owned;
  const auto* cells = sync.deviceIdToVideoMapCloudRplay.find(deviceId);
  if (!cells) co_return;
  const std::vector<int64_t> textures = *cells;
  for (int64_t texture : textures) {
    if (texture <= 0 || texture != textureId) continue;
    auto switching = owner.switchPause(deviceId, !playing, -1);
    (void)co_await std::move(switching);
    co_return;
  }
}

void CloudVideoPanelLogic::handleVideoTap(int globalIndex) { controller().state().selectedTextureIndex.set(globalIndex); }

QCoro::Task<void> CloudVideoPanelLogic::updatePlayerPage(int page, int layoutIndex) {
  AppCloudPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  const int current = player_binding::indexOf(owner.state().currentLayoutMode.value());
  auto paging = owner.player_.setPageId(kCloudMode, current, page);
  (void)co_await std::move(paging);
  CORE_GUARD_OR_RETURN(self);
  AppCloudPlayState& state = owner.state();
  state.currentPage.set(page);
  state.currentModeCurrentPage.update([&](std::vector<int>& pages) {
    if (layoutIndex >= 0 && static_cast<size_t>(layoutIndex) < pages.size()) pages[static_cast<size_t>(layoutIndex)] = page;
  });
}

}  // namespace pages
