// Dropping a device, an NVR channel or a whole NVR on a main cell: the saved-position
// conflict, the automatic cell, the start with the cell as fixed position, and the hand
// over to an extension window when the main window has no room.
#include <algorithm>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_drop_nvr.h"
#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/parts/live_drops.h"
#include "pages/app_video_preview/parts/live_notification_entry.h"
#include "pages/app_video_preview/parts/live_nvr_play.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "pages/app_video_preview/saved_position_conflict_policy.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace app_video_preview_drop {

// Connects the dropped device, waking it when it sleeps (nothing without a provider).
QCoro::Task<void> connectForDrop(std::shared_ptr<model::DeviceModel> device) {
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider || !device) co_return;
  auto connecting = provider->connectDevice(device, true);
  (void)co_await std::move(connecting);
}

// Asks the NVR for its channels' states (nothing without a provider).
QCoro::Task<void> refreshNvrStatus(std::shared_ptr<model::DeviceModel> nvr) {
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider || !nvr) co_return;
  auto asking = provider->getNvrDeviceStatus(nvr);
  (void)co_await std::move(asking);
}

bool alreadyPlays(const std::vector<int>& textures, const LivePreviewDragPayload& payload) {
  if (payload.isNvr && payload.channel) {
    const int channel = *payload.channel;
    return channel < static_cast<int>(textures.size()) && textures[static_cast<size_t>(channel)] > 0;
  }
  return std::any_of(textures.begin(), textures.end(), [](int texture) { return texture > 0; });
}

}  // namespace app_video_preview_drop

using namespace app_video_preview_drop;

LiveDrops::LiveDrops(LiveDropsNeeds needs)
    : state_(needs.state),
      devices_(needs.devices),
      sources_(needs.sources),
      saved_(needs.saved),
      allocator_(needs.allocator),
      settingsBox_(needs.settingsBox),
      nvrPlay_(needs.nvrPlay),
      resolution_(needs.resolution),
      play_(needs.play),
      notificationEntry_(needs.notificationEntry) {}

QCoro::Task<LivePreviewDropResult> LiveDrops::dropDeviceToPreviewSlot(LivePreviewDragPayload payload, int position) {
  if (!isMainPosition(position)) co_return LivePreviewDropResult::failed;  // no main cell there
  auto self = core::guard(this);
  auto refreshing = saved_.refreshSnapshot();
  co_await std::move(refreshing);
  CORE_GUARD_OR_RETURN(self, LivePreviewDropResult::failed);
  if (closed_) co_return LivePreviewDropResult::failed;

  const int channel = payload.channel.value_or(0);
  std::set<int> allowed;
  if (saved_.isSavedPositionReservedByAnotherOwner(position, payload.deviceId, channel)) {
    auto asking = _resolveSavedPositionConflictAction();
    const LiveSavedPositionConflictAction action = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self, LivePreviewDropResult::failed);
    switch (action) {
      case LiveSavedPositionConflictAction::cancel:
        co_return LivePreviewDropResult::cancelled;
      case LiveSavedPositionConflictAction::occupy:
        allowed.insert(position);
        break;
      case LiveSavedPositionConflictAction::automatic:
        if (auto other = _findAutomaticManualDropPosition(payload.deviceId, channel)) {
          position = *other;
        } else {
          auto routing = _routeManualDropToExtension(payload);
          const bool routed = co_await std::move(routing);
          co_return routed ? LivePreviewDropResult::success : LivePreviewDropResult::failed;
        }
        break;
    }
  }
  auto resolving = _dropDeviceToPreviewSlotResolved(payload, position, allowed);
  const bool started = co_await std::move(resolving);
  co_return started ? LivePreviewDropResult::success : LivePreviewDropResult::failed;
}

QCoro::Task<LiveSavedPositionConflictAction> LiveDrops::_resolveSavedPositionConflictAction() {
  std::shared_ptr<SavedPositionConflictDialog> dialog = savedPositionConflictDialog;
  if (!dialog) dialog = SavedPositionConflictDialog::shared();
  if (!settingsBox_) {
    auto showing = dialog->show();
    const LiveSavedPositionConflictResult answer = co_await std::move(showing);
    co_return answer.action;
  }
  SavedPositionConflictPolicy policy(*settingsBox_);
  auto resolving = policy.resolve(dialog.get());
  const LiveSavedPositionConflictAction action = co_await std::move(resolving);
  co_return action;
}

std::vector<int> LiveDrops::getCurrentPageGlobalIndices() const {
  std::vector<int> indices;
  if (!state().videoLayoutManager) return indices;
  for (int64_t index : state().videoLayoutManager->getCurrentPageIndices()) indices.push_back(static_cast<int>(index));
  return indices;
}

std::optional<int> LiveDrops::_findAutomaticManualDropPosition(const std::string& deviceId, int channel) const {
  std::vector<int> candidates = getCurrentPageGlobalIndices();
  for (int position = 0; position < kMainCellCount; ++position) candidates.push_back(position);
  std::set<int> seen;
  for (int candidate : candidates) {
    if (!seen.insert(candidate).second) continue;
    if (allocator_.canAssignMainPreviewPosition(candidate, deviceId, channel)) return candidate;
  }
  return std::nullopt;
}

QCoro::Task<bool> LiveDrops::_dropDeviceToPreviewSlotResolved(LivePreviewDragPayload payload, int position,
                                                              std::set<int> allowed) {
  auto self = core::guard(this);
  const std::string deviceId = payload.deviceId;
  auto& cells = state().cells;
  if (!cells.isLivePreviewSlotAvailable(position)) {
    const int need = payload.isNvr ? 1 : std::max(allocator_.normalLiveRequiredSlots(deviceId), 1);
    if (cells.availableLivePreviewSlots() >= need) co_return false;
    auto routing = _routeManualDropToExtension(payload);
    const bool routed = co_await std::move(routing);
    co_return routed;
  }
  if (alreadyPlays(sources_.liveTexturesOf(deviceId), payload)) {
    widgets::showGetSnackBar(shell::trKey("当前设备已处于播放中"));
    co_return false;
  }
  auto entry = devices_.getDModelById(deviceId);
  if (!entry) co_return false;

  if (!payload.isNvr) {
    auto connecting = connectForDrop(entry->ownDeviceModel());
    co_await std::move(connecting);
    CORE_GUARD_OR_RETURN(self, false);
    state().previewPos[deviceId].setAt(0, position);
    auto starting = play_.startDroppedCamera(deviceId, position, allowed);
    const bool started = co_await std::move(starting);
    co_return started;
  }

  nvrPlay_._hydrateNvrChannels(*entry);
  auto asking = refreshNvrStatus(entry->ownDeviceModel());
  co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  const ChannelPositions dropCells = planNvrDropCells(*entry, payload, position, allowed, allocator_);
  if (dropCells.empty()) co_return false;
  auto connecting = connectForDrop(entry->ownDeviceModel());
  co_await std::move(connecting);
  CORE_GUARD_OR_RETURN(self, false);

  const bool replaceMask = !payload.channel || payload.includeRemainingChannels;
  const NvrDropMasks before = applyNvrDropCells(*entry, state().previewPos[deviceId], dropCells, replaceMask);
  const auto liveMask = static_cast<uint64_t>(entry->livePlayMaskNvr.value());
  auto confirming = confirmNvrMainStream ? confirmNvrMainStream(entry, liveMask)
                                         : resolution_._confirmNvrMainStreamIfNeeded(entry, liveMask);
  const bool confirmed = co_await std::move(confirming);
  CORE_GUARD_OR_RETURN(self, false);
  if (!confirmed) {
    restoreNvrDropMasks(*entry, before);
    co_return false;
  }
  auto starting =
      nvrPlay_.playNvrLiveStream(deviceId, liveMask, static_cast<uint64_t>(entry->livePlayResolutionMaskNvr.value()),
                                 false, allowed, true, dropCells);
  const bool started = co_await std::move(starting);
  CORE_GUARD_OR_RETURN(self, false);
  if (!payload.channel) entry->liveNvrPlayAll.set(started);
  co_return started;
}

QCoro::Task<uint64_t> LiveDrops::_missingNvrChannelsOfPayload(std::shared_ptr<model::DeviceDesktop> nvr,
                                                              LivePreviewDragPayload payload) {
  auto self = core::guard(this);
  nvrPlay_._hydrateNvrChannels(*nvr);
  auto asking = refreshNvrStatus(nvr->ownDeviceModel());
  co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, uint64_t{0});
  // No channel: all of them; a channel with the rest: it and those after it.
  const int first = payload.channel.value_or(0);
  const int last = payload.channel && !payload.includeRemainingChannels ? first : 63;
  uint64_t wanted = 0;
  for (int channel = first; channel <= last && channel < static_cast<int>(nvr->nvrList.size()); ++channel) {
    if (canPreviewNvrChannel(nvr->nvrList[static_cast<size_t>(channel)].get())) wanted |= uint64_t{1} << channel;
  }
  co_return nvrPlay_._missingNvrChannelMask(payload.deviceId, wanted);
}

QCoro::Task<bool> LiveDrops::_routeManualDropToExtension(LivePreviewDragPayload payload) {
  auto self = core::guard(this);
  LiveExtensionPreviewRequest request;
  request.deviceId = payload.deviceId;
  request.normalRequiredSlots = 1;
  request.automaticReconnect = false;
  if (payload.isNvr) {
    auto waiting = notificationEntry_._waitForDesktopDevice(payload.deviceId);
    const std::shared_ptr<model::DeviceDesktop> entry = co_await std::move(waiting);
    CORE_GUARD_OR_RETURN(self, false);
    if (!entry || closed_) co_return false;
    auto asking = _missingNvrChannelsOfPayload(entry, payload);
    const uint64_t missing = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self, false);
    if (missing == 0) co_return false;
    const uint64_t liveMask = missing | static_cast<uint64_t>(entry->livePlayMaskNvr.value());
    auto confirming = confirmNvrMainStream ? confirmNvrMainStream(entry, liveMask)
                                           : resolution_._confirmNvrMainStreamIfNeeded(entry, liveMask);
    const bool confirmed = co_await std::move(confirming);
    CORE_GUARD_OR_RETURN(self, false);
    if (!confirmed) co_return false;
    std::set<int> own;
    for (int channel = 0; channel < 64; ++channel) {
      if (missing & (uint64_t{1} << channel)) own.insert(channel);
    }
    request.nvrChannelMask = missing;
    request.nvrResolutionMask = resolution_._isNvrMainStream(*entry, liveMask) ? missing : 0;
    request.blockedGlobalPositions = saved_.blockedSavedPositionsForDevice(payload.deviceId, own);
  } else {
    const int need = allocator_.normalLiveRequiredSlots(payload.deviceId);
    if (need <= 0) co_return false;
    request.normalRequiredSlots = need;
    request.blockedGlobalPositions = saved_.blockedSavedPositionsForDevice(payload.deviceId);
  }
  auto routing = sources_.routePreview(std::move(request));
  const bool routed = co_await std::move(routing);
  co_return routed;
}

}  // namespace pages
