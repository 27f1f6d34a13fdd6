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
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/live_pending_hold.h"
#include "pages/app_video_preview/live_stream_quality.h"
#include "platform/user_manager.h"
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

std::shared_ptr<model::DeviceModel> AppVideoPreviewLogic::_findNvrChannelModel(const std::string& deviceId,
                                                                               int channel) const {
  return findNvrChannelModel(stores::DeviceManager::getInstance(), deviceId, channel);
}

uint64_t AppVideoPreviewLogic::_filterPlayableNvrMask(model::DeviceDesktop& nvr, uint64_t mask) const {
  return filterPlayableNvrMask(nvr, stores::DeviceManager::getInstance(), mask);
}

QCoro::Task<bool> AppVideoPreviewLogic::_writeNvrCommand(std::string deviceId, std::string json) {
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

void AppVideoPreviewLogic::_loadSavedPreviewPositions(const std::string& deviceId) {
  auto user = platform::UserManager::getInstance().currentUser();
  PackedInt32Dynamic& positions = state().previewPos[deviceId];
  if (positions.length() != 0 || !user || !services_.settingsBox) return;
  try {
    positions.load(*services_.settingsBox, savedLivePositionKey(user->id, deviceId));
  } catch (const std::invalid_argument& error) {
    KQLog::warn("saved live positions of " + deviceId + " unreadable: " + error.what());
  }
}

QCoro::Task<LivePreviewCapacityResult> AppVideoPreviewLogic::_resolveNvrLiveCapacity(std::string deviceId,
                                                                                     uint64_t mask, uint64_t streamMask,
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

bool AppVideoPreviewLogic::_prepareNvrMainPreviewPositions(const std::string& deviceId, uint64_t mask,
                                                           const std::set<int>& allowed,
                                                           const ChannelPositions& fixed) {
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

QCoro::Task<bool> AppVideoPreviewLogic::playNvrLiveStream(std::string deviceId, uint64_t channelMask,
                                                          uint64_t streamMask, bool allowExtensionWindow,
                                                          std::set<int> allowedSavedConflictPositions,
                                                          bool checkCapacity, ChannelPositions fixedChannelPositions) {
  auto self = core::guard(this);
  auto starting = _waitForPlayerStart();
  if (!co_await std::move(starting)) co_return false;
  CORE_GUARD_OR_RETURN(self, false);
  auto entry = storedNvr(deviceId);
  if (!entry) co_return false;
  // A device that timed out is cleaned up by the time-limit handling before a replay.
  auto cleaning = timeLimit_->_awaitTimedOutCleanupBeforeReplay(deviceId);
  const bool clean = co_await std::move(cleaning);
  CORE_GUARD_OR_RETURN(self, false);
  if (!clean) co_return false;
  auto wrapper = services_.devices->getDModelById(deviceId);
  uint64_t mask = channelMask;
  if (wrapper) {
    mask = _filterPlayableNvrMask(*wrapper, channelMask);
    wrapper->livePlayMaskNvr.setValue(static_cast<int64_t>(mask));
    streamMask &= mask;
    wrapper->livePlayResolutionMaskNvr.setValue(static_cast<int64_t>(streamMask));
    syncNvrPlayAllState(*wrapper, std::nullopt);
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
    if (capacity.reservedMainPositions) hold.emplace(self, deviceId);
    if (capacity.decision == LivePreviewCapacityDecision::routed) co_return true;
    if (capacity.decision == LivePreviewCapacityDecision::rejected) co_return false;
    if (!_prepareNvrMainPreviewPositions(deviceId, mask, allowedSavedConflictPositions, fixedChannelPositions)) {
      co_return false;
    }
  }
  _loadSavedPreviewPositions(deviceId);
  if (wrapper) nvrWaiting_->_syncNvrWaitingSlotsForMask(*wrapper, mask);
  auto preparing = timeLimit_->_prepareTimedOutDeviceReplay(deviceId);
  co_await std::move(preparing);
  CORE_GUARD_OR_RETURN(self, false);
  const std::vector<int> cellPositions = state().cells.buildLivePreviewPositions(deviceId);

  auto writing = _writeNvrCommand(deviceId, nvrLiveStartCommand(mask, streamMask));
  const bool written = co_await std::move(writing);
  CORE_GUARD_OR_RETURN(self, false);
  bool played = written;
  const int64_t handle = handleOfStored(entry);
  if (written && handle > 0) {
    auto releasing = timeLimit_->_resetTimedOutPreviewPositions(deviceId);
    co_await std::move(releasing);
    CORE_GUARD_OR_RETURN(self, false);
    auto playing = player().livePlay(handle, std::vector<int64_t>(cellPositions.begin(), cellPositions.end()),
                                     static_cast<int64_t>(mask));
    played = player_binding::isTrue(co_await std::move(playing));
    CORE_GUARD_OR_RETURN(self, false);
    if (played && wrapper) {
      reconnect_->_registerLiveReconnectTasks(wrapper);
      reconnect_->forgetReconnect(deviceId);
    }
  }
  const bool waiting = nvrWaiting_->_hasNvrWaitingSlot(deviceId, mask);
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
    syncNvrPlayAllState(*wrapper, std::nullopt);
  }
  if (!played && waiting) {
    KQLog::info("NVR 直播等待设备就绪 device=" + deviceId + " mask=" + std::to_string(mask));
  }
  co_return played || waiting;
}

QCoro::Task<bool> AppVideoPreviewLogic::stopNvrLiveStream(std::string deviceId, int channel) {
  auto self = core::guard(this);
  const bool all = channel < 0;
  if (all) reconnect_->forgetReconnect(deviceId);
  const std::optional<int> which = all ? std::nullopt : std::optional<int>(channel);
  ptzTargets_->cancelForDevice(deviceId, which);
  const bool released = nvrWaiting_->_releaseNvrWaitingSlotsForDevice(deviceId, which);
  (void)services_.extensions->contexts().releaseNvrStreamOwnersForDevice(deviceId, which);
  auto entry = storedNvr(deviceId);
  if (!entry) co_return released;
  const int64_t handle = handleOfStored(entry);
  if (auto talk = state().nvrTalkChannels.find(deviceId);
      talk != state().nvrTalkChannels.end() && (all || talk->second == channel) && handle > 0) {
    auto closing = sound_->switchInputAudio(handle, deviceId, false, talk->second, true, true);
    (void)co_await std::move(closing);
    CORE_GUARD_OR_RETURN(self, false);
  }
  auto resetting =
      timeLimit_->_resetTimedOutPreviewPositions(deviceId, all ? std::nullopt : std::optional<std::set<int>>({channel}));
  co_await std::move(resetting);
  CORE_GUARD_OR_RETURN(self, false);
  bool quit = released;
  if (handle >= 1) {
    auto quitting = player().quitLivePlay(handle, 0, channel);
    if (player_binding::isTrue(co_await std::move(quitting))) quit = true;
    CORE_GUARD_OR_RETURN(self, false);
  }
  auto wrapper = services_.devices->getDModelById(deviceId);
  if (all) {
    timeLimit_->_clearTimedOutSlotsForDevice(deviceId);
    timeLimit_->forgetTimedOutStop(deviceId);
    auto writing = _writeNvrCommand(deviceId, kNvrLiveStopCommand);
    const bool stopped = co_await std::move(writing);
    CORE_GUARD_OR_RETURN(self, false);
    if (stopped) {
      if (wrapper) {
        wrapper->livePlayMaskNvr.setValue(0);
        wrapper->liveNvrPlayAll.set(false);
      }
      state().nvrTalkChannels.erase(deviceId);
      sound_->_clearDeviceTalkCloseRequired(deviceId);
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
    clearedTimedOut = timeLimit_->_clearTimedOutSlot(position) || clearedTimedOut;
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
    if (wrapper->livePlayMaskNvr.value() == 0) reconnect_->forgetReconnect(deviceId);
    syncNvrPlayAllState(*wrapper, std::nullopt);
  }
  co_return quit;
}

}  // namespace pages
