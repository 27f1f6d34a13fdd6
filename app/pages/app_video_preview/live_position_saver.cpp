/*
 * Takes the positions the native player reports for a device, puts them into the live cells and
 * then into the settings box. Devices run as separate coroutines, so a failing one does not hold
 * up the rest. What may have changed while the player answered is tested after the await.
 */
#include "pages/app_video_preview/live_position_saver.h"

#include <algorithm>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/main_live_cells.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "player_binding/app_player_desktop.h"

namespace pages {

void LivePositionSaver::savePositions(const std::vector<LivePositionSaveTarget>& devices) {
  for (const auto& device : devices) core::launch(saveDevicePositions(device), "save live positions " + device.deviceId);
}

QCoro::Task<bool> LivePositionSaver::saveDevicePositions(LivePositionSaveTarget device) {
  const auto textures = sources_.liveTexturesOf(device.deviceId);
  if (std::none_of(textures.begin(), textures.end(), [](int t) { return t > 0; })) co_return false;
  if (device.clientPtr <= 0) co_return false;
  // The saver may be destroyed during the await; this is tested before cells_ or store_ is
  // touched.
  std::weak_ptr<int> life = life_;
  auto asked = player_.getLivePositions(device.clientPtr);
  const auto answer = co_await std::move(asked);
  if (life.expired() || !answer.ok() || !answer.value || !*answer.value || (*answer.value)->empty()) co_return false;
  if (!cells_.previewPos.contains(device.deviceId)) co_return false;
  const PackedInt32Dynamic positions(**answer.value);
  // Set before the store is looked at, so without a signed-in user the cells still take the list.
  cells_.previewPos[device.deviceId] = positions;
  const auto userId = store_.signedInUserId();
  auto* box = store_.settingsBox();
  if (!userId || !box) co_return false;
  if (!positions.save(*box, savedLivePositionKey(*userId, device.deviceId))) {
    KQLog::warn("保存直播位置失败 device=" + device.deviceId);
    co_return false;
  }
  co_return true;
}

}  // namespace pages
