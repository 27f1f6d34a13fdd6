// Live play of NVR channels: which channels can play, the cells they need, the start
// command with its channel and stream masks, the native player's start, and the stop of
// one channel or of the whole NVR.
#include <exception>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_command.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_pending_hold.h"
#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/live_stream_quality.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"
#include "pages/app_video_preview/parts/live_nvr_play.h"
#include "pages/app_video_preview/parts/live_nvr_waiting_slots.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_video_preview_nvr {

std::shared_ptr<model::DeviceInfo> storedNvr(const std::string& deviceId) {
  return stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
}

int64_t handleOfStored(const std::shared_ptr<model::DeviceInfo>& entry) {
  auto session = entry ? entry->device() : nullptr;
  const auto handle = session ? session->clientPtr() : std::nullopt;
  return handle.value_or(0);
}

}  // namespace app_video_preview_nvr

using namespace app_video_preview_nvr;

LiveNvrPlay::LiveNvrPlay(LiveNvrPlayNeeds needs)
    : state_(needs.state),
      player_(needs.player),
      devices_(needs.devices),
      extensions_(needs.extensions),
      sources_(needs.sources),
      saved_(needs.saved),
      allocator_(needs.allocator),
      timeLimit_(needs.timeLimit),
      waiting_(needs.waiting),
      reconnect_(needs.reconnect),
      ptzTargets_(needs.ptzTargets),
      sound_(needs.sound),
      page_(needs.page) {}

std::vector<std::shared_ptr<model::DeviceModel>> LiveNvrPlay::_hydrateNvrChannels(model::DeviceDesktop& nvr) const {
  return hydrateNvrChannels(nvr, stores::DeviceManager::getInstance());
}

uint64_t LiveNvrPlay::_missingNvrChannelMask(const std::string& deviceId, uint64_t mask) const {
  return missingNvrChannelMask(state().cells, sources_, deviceId, mask);
}

ChannelPositions LiveNvrPlay::_buildNvrDropSlots(const model::DeviceDesktop& nvr, int firstChannel, int dropPosition,
                                                 const std::set<int>& allowed) const {
  return buildNvrDropSlots(nvr, firstChannel, dropPosition, allowed, allocator_);
}

std::shared_ptr<model::DeviceModel> LiveNvrPlay::_findNvrChannelModel(const std::string& deviceId, int channel) const {
  return findNvrChannelModel(stores::DeviceManager::getInstance(), deviceId, channel);
}

uint64_t LiveNvrPlay::_filterPlayableNvrMask(model::DeviceDesktop& nvr, uint64_t mask) const {
  return filterPlayableNvrMask(nvr, stores::DeviceManager::getInstance(), mask);
}

QCoro::Task<bool> LiveNvrPlay::_writeNvrCommand(std::string deviceId, std::string json) {
  auto entry = storedNvr(deviceId);
  auto session = entry ? entry->device() : nullptr;
  if (!session) co_return false;
  auto self = core::guard(this);
  auto writing = session->p2pCommand().writeCgiNVR(json);
  const bool written = co_await std::move(writing);
  CORE_GUARD_OR_RETURN(self, false);
  KQLog::file("id:" + deviceId + " " + json + (written ? " written" : " write failed"), "PLAY");
  co_return written;
}

QCoro::Task<LivePreviewCapacityResult> LiveNvrPlay::_resolveNvrLiveCapacity(std::string deviceId, uint64_t mask,
                                                                            uint64_t streamMask,
                                                                            bool allowExtensionWindow,
                                                                            std::set<int> allowed,
                                                                            ChannelPositions fixed) {
  const uint64_t missing = _missingNvrChannelMask(deviceId, mask);
  const std::vector<int> channels = maskChannels(missing);
  if (channels.empty()) co_return LivePreviewCapacityResult{LivePreviewCapacityDecision::local, false};
  const auto first = fixed.find(channels.front());
  const std::optional<int> preferred = first != fixed.end() ? std::optional<int>(first->second) : std::nullopt;
  const auto positions =
      allocator_.allocateMainPreviewChannelPositions(deviceId, channels, allowed, preferred, fixed.empty(), fixed);
  if (positions && allocator_.reservePendingMainLivePositions(deviceId, *positions)) {
    co_return LivePreviewCapacityResult{LivePreviewCapacityDecision::local, true};
  }
  if (!allowExtensionWindow) co_return LivePreviewCapacityResult{LivePreviewCapacityDecision::rejected, false};
  LiveExtensionPreviewRequest request;
  request.deviceId = deviceId;
  request.nvrChannelMask = missing;
  request.nvrResolutionMask = streamMask & missing;
  request.normalRequiredSlots = 1;
  request.automaticReconnect = false;
  request.blockedGlobalPositions =
      saved_.blockedSavedPositionsForDevice(deviceId, std::set<int>(channels.begin(), channels.end()));
  auto self = core::guard(this);
  auto routing = sources_.routePreview(std::move(request));
  const bool routed = co_await std::move(routing);
  CORE_GUARD_OR_RETURN(self, LivePreviewCapacityResult{});
  co_return LivePreviewCapacityResult{
      routed ? LivePreviewCapacityDecision::routed : LivePreviewCapacityDecision::rejected, false};
}

bool LiveNvrPlay::_prepareNvrMainPreviewPositions(const std::string& deviceId, uint64_t mask,
                                                  const std::set<int>& allowed, const ChannelPositions& fixed) {
  const std::vector<int> channels = maskChannels(mask);
  if (channels.empty()) return false;
  const auto first = fixed.find(channels.front());
  const std::optional<int> preferred = first != fixed.end() ? std::optional<int>(first->second) : std::nullopt;
  const auto positions =
      allocator_.allocateMainPreviewChannelPositions(deviceId, channels, allowed, preferred, fixed.empty(), fixed);
  if (!positions) return false;
  PackedInt32Dynamic& list = state().previewPos[deviceId];
  for (const auto& [channel, position] : *positions) {
    while (list.length() <= channel) list.setAt(list.length(), -1);
    list.setAt(channel, position);
  }
  return true;
}

QCoro::Task<bool> LiveNvrPlay::playNvrLiveStream(std::string deviceId, uint64_t channelMask, uint64_t streamMask,
                                                 bool allowExtensionWindow, std::set<int> allowedSavedConflictPositions,
                                                 bool checkCapacity, ChannelPositions fixedChannelPositions) {
  auto self = core::guard(this);
  auto starting = page_.waitForPlayerStart();
  if (!co_await std::move(starting)) co_return false;
  CORE_GUARD_OR_RETURN(self, false);
  auto entry = storedNvr(deviceId);
  if (!entry) co_return false;
  // A device that timed out is cleaned up by the time-limit handling before a replay.
  auto cleaning = timeLimit_._awaitTimedOutCleanupBeforeReplay(deviceId);
  const bool clean = co_await std::move(cleaning);
  CORE_GUARD_OR_RETURN(self, false);
  if (!clean) co_return false;
  auto wrapper = devices_.getDModelById(deviceId);
  uint64_t mask = channelMask;
  if (wrapper) {
    mask = _filterPlayableNvrMask(*wrapper, channelMask);
    wrapper->livePlayMaskNvr.setValue(static_cast<int64_t>(mask));
    streamMask &= mask;
    wrapper->livePlayResolutionMaskNvr.setValue(static_cast<int64_t>(streamMask));
    page_.syncNvrPlayAll(*wrapper);
  }
  if (mask == 0) co_return false;

  std::optional<PendingMainHold> hold;
  if (checkCapacity) {
    auto refreshing = saved_.refreshSnapshot();
    co_await std::move(refreshing);
    CORE_GUARD_OR_RETURN(self, false);
    auto resolving = _resolveNvrLiveCapacity(deviceId, mask, streamMask, allowExtensionWindow,
                                             allowedSavedConflictPositions, fixedChannelPositions);
    const LivePreviewCapacityResult capacity = co_await std::move(resolving);
    CORE_GUARD_OR_RETURN(self, false);
    if (capacity.reservedMainPositions) hold.emplace(this, allocator_, deviceId);
    if (capacity.decision == LivePreviewCapacityDecision::routed) co_return true;
    if (capacity.decision == LivePreviewCapacityDecision::rejected) co_return false;
    if (!_prepareNvrMainPreviewPositions(deviceId, mask, allowedSavedConflictPositions, fixedChannelPositions)) {
      co_return false;
    }
  }
  page_.loadSavedPreviewPositions(deviceId);
  if (wrapper) waiting_._syncNvrWaitingSlotsForMask(*wrapper, mask);
  auto preparing = timeLimit_._prepareTimedOutDeviceReplay(deviceId);
  co_await std::move(preparing);
  CORE_GUARD_OR_RETURN(self, false);
  const std::vector<int> cellPositions = state().cells.buildLivePreviewPositions(deviceId);

  auto writing = _writeNvrCommand(deviceId, nvrLiveStartCommand(mask, streamMask));
  const bool written = co_await std::move(writing);
  CORE_GUARD_OR_RETURN(self, false);
  bool played = written;
  const int64_t handle = handleOfStored(entry);
  if (written && handle > 0) {
    auto releasing = timeLimit_._resetTimedOutPreviewPositions(deviceId);
    co_await std::move(releasing);
    CORE_GUARD_OR_RETURN(self, false);
    auto playing = player_.livePlay(handle, std::vector<int64_t>(cellPositions.begin(), cellPositions.end()),
                                    static_cast<int64_t>(mask));
    played = player_binding::isTrue(co_await std::move(playing));
    CORE_GUARD_OR_RETURN(self, false);
    if (played && wrapper) {
      reconnect_._registerLiveReconnectTasks(wrapper);
      reconnect_.noteStreamRestarted(deviceId);
    }
  }
  const bool waiting = waiting_._hasNvrWaitingSlot(deviceId, mask);
  if (written && !played && !waiting) {
    // The NVR would keep streaming channels nobody shows: keep only those still shown.
    uint64_t shown = 0;
    const auto textures = sources_.liveTexturesOf(deviceId);
    for (size_t channel = 0; channel < textures.size() && channel < 64; ++channel) {
      if (textures[channel] >= 1) shown |= channelBit(static_cast<int>(channel));
    }
    KQLog::file("id:" + deviceId + " NVR livePlay refused, streams narrowed to " + std::to_string(shown), "PLAY");
    auto narrowing =
        _writeNvrCommand(deviceId, shown ? nvrLiveStartCommand(shown, streamMask & shown) : kNvrLiveStopCommand);
    (void)co_await std::move(narrowing);
    CORE_GUARD_OR_RETURN(self, false);
  }
  if (wrapper) {
    if (played || waiting) {
      wrapper->livePlayMaskNvr.setValue(static_cast<int64_t>(mask));
      wrapper->livePlayResolutionMaskNvr.setValue(static_cast<int64_t>(streamMask));
    }
    page_.syncNvrPlayAll(*wrapper);
  }
  if (!played && waiting) {
    KQLog::info("NVR 直播等待设备就绪 device=" + deviceId + " mask=" + std::to_string(mask));
  }
  co_return played || waiting;
}

QCoro::Task<bool> LiveNvrPlay::stopNvrLiveStream(std::string deviceId, int channel) {
  auto self = core::guard(this);
  const bool all = channel < 0;
  if (all) reconnect_.forgetReconnect(deviceId);
  const std::optional<int> which = all ? std::nullopt : std::optional<int>(channel);
  ptzTargets_.cancelForDevice(deviceId, which);
  const bool released = waiting_._releaseNvrWaitingSlotsForDevice(deviceId, which);
  (void)extensions_.contexts().releaseNvrStreamOwnersForDevice(deviceId, which);
  auto entry = storedNvr(deviceId);
  if (!entry) co_return released;
  const int64_t handle = handleOfStored(entry);
  if (auto talk = state().nvrTalkChannels.find(deviceId);
      talk != state().nvrTalkChannels.end() && (all || talk->second == channel) && handle > 0) {
    auto closing = sound_.switchInputAudio(handle, deviceId, false, talk->second, true, true);
    (void)co_await std::move(closing);
    CORE_GUARD_OR_RETURN(self, false);
  }
  auto resetting =
      timeLimit_._resetTimedOutPreviewPositions(deviceId, all ? std::nullopt : std::optional<std::set<int>>({channel}));
  co_await std::move(resetting);
  CORE_GUARD_OR_RETURN(self, false);
  bool quit = released;
  if (handle >= 1) {
    auto quitting = player_.quitLivePlay(handle, 0, channel);
    if (player_binding::isTrue(co_await std::move(quitting))) quit = true;
    CORE_GUARD_OR_RETURN(self, false);
  }
  auto wrapper = devices_.getDModelById(deviceId);
  if (all) {
    timeLimit_._clearTimedOutSlotsForDevice(deviceId);
    timeLimit_.forgetTimedOutStop(deviceId);
    auto writing = _writeNvrCommand(deviceId, kNvrLiveStopCommand);
    const bool stopped = co_await std::move(writing);
    CORE_GUARD_OR_RETURN(self, false);
    if (stopped) {
      if (wrapper) {
        wrapper->livePlayMaskNvr.setValue(0);
        wrapper->liveNvrPlayAll.set(false);
      }
      state().nvrTalkChannels.erase(deviceId);
      sound_._clearDeviceTalkCloseRequired(deviceId);
    }
    co_return stopped || released;
  }
  // One channel: its timed-out cells go, and nothing is sent to the NVR.
  bool clearedTimedOut = false;
  for (const auto& [position, slot] : state().cells.timedOutEntriesForDevice(deviceId)) {
    if (slot.channel != channel) continue;
    LivePageSources::sync().deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
      auto found = map.find(deviceId);
      if (found == map.end()) return;
      for (auto& value : found->second) {
        if (std::llabs(value) == slot.textureId) value = -1;
      }
    });
    clearedTimedOut = timeLimit_._clearTimedOutSlot(position) || clearedTimedOut;
    state().textureIds.update([&](std::vector<int>& ids) {
      if (isMainPosition(position)) ids[static_cast<size_t>(position)] = -1;
    });
  }
  if (clearedTimedOut) {
    state().livePreviewTimedOutSlots.refresh();
    state().livePreviewTimedOut.refresh();
    state().textureIds.refresh();
  }
  if (quit && wrapper) {
    wrapper->livePlayMaskNvr.clearBit(channel);
    if (wrapper->livePlayMaskNvr.value() == 0) reconnect_.forgetReconnect(deviceId);
    page_.syncNvrPlayAll(*wrapper);
  }
  co_return quit;
}

}  // namespace pages
