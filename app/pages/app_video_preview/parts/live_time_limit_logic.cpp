// The live time limit of the page: the one-second tick, the countdown over the
// cells, the time-out that stops the device and keeps its cells, and the two answers
// of a timed-out cell (continue in the same cells, or finish and release them).
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "core/coro.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/control/video_command.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_time_limit.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_video_preview_time_limit {

using namespace std::chrono_literals;

// How long the time-out stop lets the current frame finish before it pauses.
constexpr auto kFrameWait = 16ms;

std::shared_ptr<model::DeviceInfo> timeLimitEntry(const std::string& deviceId) {
  return stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
}

}  // namespace app_video_preview_time_limit

using namespace app_video_preview_time_limit;
using widgets::kLivePlayType;

LiveTimeLimitLogic::LiveTimeLimitLogic(LiveTimeLimitNeeds needs)
    : state_(needs.state), player_(needs.player), devices_(needs.devices), play_(needs.play) {}

bool LiveTimeLimitLogic::_shouldLimitLivePreviewTime(const model::DeviceModel& model) {
  return shouldLimitLivePreviewTime(model);
}

// Does nothing while the timer already runs or after close(), so it can be called repeatedly
// without doubling the count per second.
void LiveTimeLimitLogic::startTimedTimer() {
  if (_timedTimer.isActive() || closed_) return;
  // A tick is launched, not waited for. A tick that waits for a stop can therefore overlap the
  // next one, and _timedOutStopDeviceIds keeps the later tick from stopping the same device again.
  _timedTimer =
      core::Clock::instance().repeating(1s, this, [this] { core::launch(_onTimedTick(), "live time limit"); });
}

void LiveTimeLimitLogic::cancelTimedTimer() { _timedTimer.cancel(); }

// closed_ makes a running tick, a pending stop and a waiting replay end at their next check.
// Clearing the map drops the task references held here.
void LiveTimeLimitLogic::close() {
  closed_ = true;
  _timedTimer.cancel();
  _timedOutCleanupTasks.clear();
}

QCoro::Task<void> LiveTimeLimitLogic::_onTimedTick() {
  auto self = core::guard(this);
  auto& sync = LivePageSources::sync();
  for (const auto& wrapper : devices_.desktopDevices()) {
    // Checked for each device because the previous round may have waited for a stop, during which
    // the page can have closed.
    if (!self || closed_) co_return;
    const auto& model = wrapper->ownDeviceModel();
    if (!model) continue;
    const std::string deviceId = model->id;
    // A device that is not limited loses its counted seconds and any countdown on its cells, so it
    // starts from zero if the limit applies to it later.
    if (!_shouldLimitLivePreviewTime(*model)) {
      state().simTimedTimes.erase(deviceId);
      _clearLivePreviewCountdown(deviceId);
      continue;
    }
    const auto* list = sync.deviceIdToVideoMapLivePlay.find(deviceId);
    // The list holds one texture per channel, and values of 0 or below mean that the channel shows
    // nothing. One positive texture is enough for the device's second to count.
    const bool playing = list && std::any_of(list->begin(), list->end(), [](int64_t value) { return value > 0; });
    state().isPlayings[deviceId] = playing;
    if (!playing) {
      // Once the device no longer plays, its stop flag goes, so that a later play can time out
      // again. The counted seconds are not reset here.
      _timedOutStopDeviceIds.erase(deviceId);
      continue;
    }
    if (_timedOutStopDeviceIds.contains(deviceId)) continue;
    const int left = countLivePreviewSecond(state().simSupportVideoTime, state().simTimedTimes, deviceId);
    if (left == 0) {
      // The flag and the cells are changed before the first wait, so the page shows the time-out
      // at once and an overlapping tick skips this device.
      _timedOutStopDeviceIds.insert(deviceId);
      _markLivePlayTimedOut(deviceId);
      KQLog::file("直播预览限时时间到,停止播放>>" + deviceId, "PLAY");
      // The stop runs as a shared task kept in the map. continueTimedOutLivePlay and
      // finishTimedOutLivePlay can then wait for this same stop instead of racing with it. The
      // entry stays after the tick is done with it.
      auto task = LiveSharedTask::start(_stopTimedOutLivePreview(deviceId));
      _timedOutCleanupTasks[deviceId] = task;
      auto waiting = task->outcome();
      if (const auto failure = co_await std::move(waiting)) {
        KQLog::error("直播预览超时停流失败 device=" + deviceId + ": " + *failure + "\n", "PLAY");
      }
      continue;
    }
    if (!isLivePreviewCountdown(left)) continue;
    const auto& ids = state().textureIds.value();
    for (int64_t texture : *list) {
      if (texture <= 0) continue;
      const auto at = std::find(ids.begin(), ids.end(), static_cast<int>(texture));
      if (at == ids.end()) continue;
      const int cell = static_cast<int>(at - ids.begin());
      // The map goes from cell index to seconds left, and 0 stands for timed out. With textureIds
      // {7, 12}, texture 12 and 9 seconds left, cell 1 gets 9.
      state().livePreviewTimedOut.update([&](std::map<int, int>& map) { map[cell] = left; });
    }
  }
}

void LiveTimeLimitLogic::_clearLivePreviewCountdown(const std::string& deviceId) {
  const auto* list = LivePageSources::sync().deviceIdToVideoMapLivePlay.find(deviceId);
  if (!list || list->empty()) return;
  const auto& ids = state().textureIds.value();
  // The cells are collected first so that the state is updated only when there is a countdown to
  // remove. This runs on every tick for devices without a limit.
  std::vector<int> cells;
  for (int64_t texture : *list) {
    if (texture <= 0) continue;
    const auto at = std::find(ids.begin(), ids.end(), static_cast<int>(texture));
    if (at != ids.end() && state().livePreviewTimedOut.value().count(static_cast<int>(at - ids.begin()))) {
      cells.push_back(static_cast<int>(at - ids.begin()));
    }
  }
  if (cells.empty()) return;
  state().livePreviewTimedOut.update([&](std::map<int, int>& map) {
    for (int cell : cells) map.erase(cell);
  });
}

// Turns the playing cells of a device into timed-out cells that keep their place. For texture 12
// on channel 0 in cell 1, the device list gets -1 at channel 0, textureIds[1] becomes -12, the
// countdown of cell 1 becomes 0, and a slot record is stored under both cell 1 and texture 12.
void LiveTimeLimitLogic::_markLivePlayTimedOut(const std::string& deviceId) {
  auto& sync = LivePageSources::sync();
  state().isPlayings[deviceId] = false;
  const auto* found = sync.deviceIdToVideoMapLivePlay.find(deviceId);
  if (!found || found->empty()) return;
  // A copy is edited and put back after the loop, so the shared map changes once with the channels
  // done.
  std::vector<int64_t> list = *found;
  auto& positions = state().previewPos[deviceId];
  for (size_t channel = 0; channel < list.size(); ++channel) {
    const int64_t texture = list[channel];
    if (texture <= 0) continue;
    auto control = sync.getVideoControlState(kLivePlayType, texture);
    std::optional<std::string> title;
    if (control) {
      // The title must be read before the control state is removed below, since the slot shows it
      // after the time-out.
      title = control->showedTitle.value().toStdString();
      control->isPlaying.set(false);
      control->isRecording.set(false);
    }
    sync.liveVideoControlStates.remove(texture);
    list[channel] = -1;
    const auto& ids = state().textureIds.value();
    const auto at = std::find(ids.begin(), ids.end(), static_cast<int>(texture));
    // A texture that is in no cell of this page loses its control state and its list entry, but
    // gets no slot, as there is no cell to continue in.
    if (at == ids.end()) continue;
    const int cell = static_cast<int>(at - ids.begin());
    positions.setAt(static_cast<int>(channel), cell);
    state().livePreviewTimedOut.update([&](std::map<int, int>& map) { map[cell] = 0; });
    // The negated number marks the cell as not playing and yet occupied. A freed cell holds -1,
    // which _clearTimedOutSlot restores.
    state().textureIds.update(
        [&](std::vector<int>& cells) { cells[static_cast<size_t>(cell)] = -static_cast<int>(texture); });
    const LivePreviewTimedOutSlot slot =
        _buildTimedOutSlot(deviceId, static_cast<int>(channel), static_cast<int>(texture), title);
    state().livePreviewTimedOutSlots.update([&](auto& records) { records[cell] = slot; });
    state().livePreviewTimedOutTextureMap.update([&](auto& records) { records[static_cast<int>(texture)] = slot; });
  }
  sync.deviceIdToVideoMapLivePlay.put(deviceId, list);
  state().textureIds.refresh();
  state().livePreviewTimedOut.refresh();
  state().livePreviewTimedOutSlots.refresh();
}

LivePreviewTimedOutSlot LiveTimeLimitLogic::_buildTimedOutSlot(const std::string& deviceId, int channel, int textureId,
                                                               const std::optional<std::string>& title) {
  std::string shown = title.value_or("");
  // Falls back to the device's name for the channel. If the device is no longer known either, the
  // title stays empty.
  if (shown.empty()) {
    if (auto entry = devices_.getDModelById(deviceId)) shown = entry->getName(channel);
  }
  return LivePreviewTimedOutSlot{deviceId, channel, textureId, shown};
}

// Lets the current frame finish, then pauses, then stops. The id is taken by value because the
// coroutine runs on after the caller's string may be gone.
QCoro::Task<void> LiveTimeLimitLogic::_stopTimedOutLivePreview(std::string deviceId) {
  auto self = core::guard(this);
  auto waiting = core::sleepFor(kFrameWait);
  co_await std::move(waiting);
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  auto pausing = play_.pauseTimedOutDevice(deviceId);
  (void)co_await std::move(pausing);
  CORE_GUARD_OR_RETURN(self);
  auto stopping = play_.stopTimedOutDevice(deviceId);
  co_await std::move(stopping);
}

// Continues the whole device, not just the pressed cell: all its timed-out channels return to the
// cells they had. False means that nothing was replayed or the replay itself reported failure.
QCoro::Task<bool> LiveTimeLimitLogic::continueTimedOutLivePlay(int cell) {
  auto self = core::guard(this);
  const auto& records = state().livePreviewTimedOutSlots.value();
  const auto found = records.find(cell);
  if (found == records.end()) co_return false;
  // Copied, because the record can be erased or replaced during the waits below, which would leave
  // a reference dangling.
  const LivePreviewTimedOutSlot slot = found->second;
  const TimedOutEntries entries = _getTimedOutEntriesForDevice(slot.deviceId);
  if (entries.empty()) co_return false;
  auto entry = devices_.getDModelById(slot.deviceId);
  if (!entry) co_return false;
  // The stop after the time-out must be over before playing again, or its late pause or stop would
  // hit the new play.
  auto cleanup = _awaitTimedOutCleanupBeforeReplay(slot.deviceId);
  const bool clean = co_await std::move(cleanup);
  CORE_GUARD_OR_RETURN(self, false);
  if (!clean) co_return false;
  const auto& now = state().livePreviewTimedOutSlots.value();
  const auto current = now.find(cell);
  // During the wait the cell may have been finished or taken by another device or channel. The
  // replay goes on only if it still holds the same one.
  if (current == now.end() || current->second.deviceId != slot.deviceId || current->second.channel != slot.channel) {
    co_return false;
  }
  auto resetting = _resetTimedOutPreviewPositions(slot.deviceId);
  co_await std::move(resetting);
  CORE_GUARD_OR_RETURN(self, false);
  auto& positions = state().previewPos[slot.deviceId];
  for (const auto& [position, timedOut] : entries) {
    positions.setAt(timedOut.channel, position);
    // The mask has one bit per channel. Starting from an empty mask, timed-out channels 0 and 2
    // give 5, and replayNvrChannels receives that value.
    if (entry->isNvr) entry->livePlayMaskNvr.setBit(timedOut.channel);
  }
  // The connect result is not examined, and without a provider the step is skipped. The replay
  // call below decides the result.
  if (auto* provider = core::tryFind<model::IDeviceProvider>()) {
    auto connecting = provider->connectDevice(entry->ownDeviceModel(), true);
    (void)co_await std::move(connecting);
    CORE_GUARD_OR_RETURN(self, false);
  }
  if (entry->isNvr) {
    auto playing = play_.replayNvrChannels(slot.deviceId, static_cast<uint64_t>(entry->livePlayMaskNvr.value()),
                                           static_cast<uint64_t>(entry->livePlayResolutionMaskNvr.value()));
    co_return co_await std::move(playing);
  }
  auto starting = play_.replayCamera(slot.deviceId);
  co_return co_await std::move(starting);
}

// Releases the timed-out cells of the pressed cell's device in two steps. The page state is
// cleared first without waiting, so the cells are free at once; the player and device resources
// follow in a shared task.
QCoro::Task<void> LiveTimeLimitLogic::finishTimedOutLivePlay(int cell) {
  auto self = core::guard(this);
  const auto& records = state().livePreviewTimedOutSlots.value();
  const auto found = records.find(cell);
  if (found == records.end()) co_return;
  const std::string deviceId = found->second.deviceId;
  try {
    const TimedOutEntries entries = _getTimedOutEntriesForDevice(deviceId);
    std::vector<LivePreviewTimedOutSlot> timedOut;
    std::vector<int> cells;
    for (const auto& [position, slot] : entries) {
      timedOut.push_back(slot);
      cells.push_back(position);
    }
    LiveSharedTaskPtr earlier;
    // The running stop has to be picked up before its map entry is replaced below. The finishing
    // task waits for it, so waiting on the new entry covers both.
    if (auto task = _timedOutCleanupTasks.find(deviceId); task != _timedOutCleanupTasks.end()) earlier = task->second;
    auto entry = devices_.getDModelById(deviceId);
    _clearTimedOutDeviceVideoMapEntries(deviceId, timedOut);
    for (int position : cells) (void)_clearTimedOutSlot(position);
    _timedOutStopDeviceIds.erase(deviceId);
    if (entry && entry->isNvr) {
      // The mask bits go first because syncNvrPlayAll works on the entry, which must no longer
      // list the finished channels.
      for (const auto& slot : timedOut) entry->livePlayMaskNvr.clearBit(slot.channel);
      play_.syncNvrPlayAll(*entry);
    }
    state().livePreviewTimedOutSlots.refresh();
    state().livePreviewTimedOut.refresh();
    state().textureIds.refresh();
    auto task = LiveSharedTask::start(_finishTimedOutLivePlayResources(deviceId, cells, entries, earlier));
    _timedOutCleanupTasks[deviceId] = task;
    auto waiting = task->outcome();
    const auto failure = co_await std::move(waiting);
    CORE_GUARD_OR_RETURN(self);
    forgetLiveTask(_timedOutCleanupTasks, deviceId, task);
    // A failure of the task is rethrown so that it ends in the same log line as an exception
    // raised directly in this block.
    if (failure) throw std::runtime_error(*failure);
  } catch (const std::exception& error) {
    KQLog::error("结束超时直播资源清理失败 device=" + deviceId + ": " + error.what() + "\n", "PLAY");
  }
}

QCoro::Task<void> LiveTimeLimitLogic::_finishTimedOutLivePlayResources(std::string deviceId, std::vector<int> cells,
                                                                       TimedOutEntries entries,
                                                                       LiveSharedTaskPtr earlier) {
  auto self = core::guard(this);
  auto entry = devices_.getDModelById(deviceId);
  // A camera whose time-out stop succeeded needs no second stop. The stop is repeated for an NVR,
  // when there was no earlier task, and when that task failed.
  bool stop = !earlier || (entry && entry->isNvr);
  if (earlier) {
    auto waiting = earlier->outcome();
    const auto failure = co_await std::move(waiting);
    CORE_GUARD_OR_RETURN(self);
    if (failure) {
      KQLog::error("复用直播预览超时停流任务失败 device=" + deviceId + ": " + *failure + "\n", "PLAY");
      stop = true;
    }
  }
  // The player positions of the cells are reset in every case, even when the device is gone or
  // needs no further stop.
  auto resetting = resetLivePreviewPositions(player(), cells);
  co_await std::move(resetting);
  CORE_GUARD_OR_RETURN(self);
  if (!stop || !entry) co_return;
  auto listed = timeLimitEntry(entry->ownDevice().id);
  auto session = listed ? listed->device() : nullptr;
  if (!session) co_return;
  const int64_t handle = session->clientPtr().value_or(-1);
  // Quitting the channels needs a valid player handle, but the stream stop below is sent to the
  // device even without one.
  if (handle > 0) {
    for (const auto& [position, slot] : entries) {
      auto quitting = player().quitLivePlay(handle, 0, slot.channel);
      (void)co_await std::move(quitting);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  if (auto* video = session->layer<device::VideoCommand>()) {
    auto stopping = video->stopStream(entry->isNvr);
    (void)co_await std::move(stopping);
  }
}

LiveTimeLimitLogic::TimedOutEntries LiveTimeLimitLogic::_getTimedOutEntriesForDevice(
    const std::string& deviceId) const {
  TimedOutEntries entries;
  for (const auto& [cell, slot] : state().livePreviewTimedOutSlots.value()) {
    if (slot.deviceId == deviceId) entries.emplace_back(cell, slot);
  }
  // The records are keyed by cell, so they arrive in cell order. Channel 3 in cell 0 and channel 1
  // in cell 1 come out as channel 1, then channel 3.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.second.channel < b.second.channel; });
  return entries;
}

// Removes the traces of a time-out from one cell and returns its slot record. No value means that
// the index is out of range or the cell had no record; in the second case the countdown and a
// negative texture are still cleared.
std::optional<LivePreviewTimedOutSlot> LiveTimeLimitLogic::_clearTimedOutSlot(int cell) {
  if (cell < 0 || cell >= static_cast<int>(state().textureIds.value().size())) return std::nullopt;
  state().cells.disconnectedSlots.erase(cell);
  std::optional<LivePreviewTimedOutSlot> removed;
  state().livePreviewTimedOutSlots.update([&](std::map<int, LivePreviewTimedOutSlot>& records) {
    auto found = records.find(cell);
    if (found == records.end()) return;
    removed = found->second;
    records.erase(found);
  });
  if (removed && removed->textureId > 0) {
    const auto& byTexture = state().livePreviewTimedOutTextureMap.value();
    const auto found = byTexture.find(removed->textureId);
    // The entry under this texture number may by now belong to another device or channel, so it is
    // erased only if both match the removed record.
    if (found != byTexture.end() && found->second.deviceId == removed->deviceId &&
        found->second.channel == removed->channel) {
      state().livePreviewTimedOutTextureMap.update([&](auto& map) { map.erase(removed->textureId); });
    }
  }
  // A kept number such as -12 becomes the plain empty value -1. A positive texture is a live
  // picture and is left alone.
  if (state().textureIds.value()[static_cast<size_t>(cell)] < 0) {
    state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(cell)] = -1; });
  }
  state().livePreviewTimedOut.update([&](std::map<int, int>& map) { map.erase(cell); });
  return removed;
}

void LiveTimeLimitLogic::_clearTimedOutSlotsForDevice(const std::string& deviceId) {
  // Walks a copied list, so erasing the records inside the loop does not affect it.
  for (const auto& [cell, slot] : _getTimedOutEntriesForDevice(deviceId)) (void)_clearTimedOutSlot(cell);
  state().livePreviewTimedOutSlots.refresh();
  state().livePreviewTimedOut.refresh();
  state().textureIds.refresh();
}

void LiveTimeLimitLogic::_clearTimedOutDeviceVideoMapEntries(const std::string& deviceId,
                                                             const std::vector<LivePreviewTimedOutSlot>& records) {
  auto& sync = LivePageSources::sync();
  const auto* found = sync.deviceIdToVideoMapLivePlay.find(deviceId);
  if (!found) return;
  std::vector<int64_t> list = *found;
  bool changed = false;
  for (const auto& slot : records) {
    // The device's list may be shorter than it was at the time-out, so a channel outside it is
    // skipped.
    if (slot.channel < 0 || slot.channel >= static_cast<int>(list.size())) continue;
    list[static_cast<size_t>(slot.channel)] = -1;
    changed = true;
  }
  if (changed) sync.deviceIdToVideoMapLivePlay.put(deviceId, list);
}

void LiveTimeLimitLogic::_clearTimedOutStopFlagIfIdle(const std::string& deviceId) {
  if (_getTimedOutEntriesForDevice(deviceId).empty()) _timedOutStopDeviceIds.erase(deviceId);
}

// Places a new texture in the cell where the same device and channel timed out. True means it has
// been placed there and the given cell was ignored: with channel 2 timed out in cell 4, a call for
// cell 0 fills cell 4. False means only that leftovers in the given cell were cleared, and
// textureId has not been stored.
bool LiveTimeLimitLogic::_replaceTimedOutSlotWithTexture(const std::string& deviceId, int channel, int cell,
                                                         int textureId) {
  std::optional<int> timedOutCell;
  for (const auto& [position, slot] : state().livePreviewTimedOutSlots.value()) {
    if (slot.deviceId == deviceId && slot.channel == channel) {
      timedOutCell = position;
      break;
    }
  }
  if (timedOutCell) {
    (void)_clearTimedOutSlot(*timedOutCell);
    // Written after the slot was cleared, because clearing turns the negative texture of the cell
    // into -1.
    state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(*timedOutCell)] = textureId; });
    if (channel >= 0) state().previewPos[deviceId].setAt(channel, *timedOutCell);
    state().livePreviewTimedOutSlots.refresh();
    state().livePreviewTimedOut.refresh();
    return true;
  }
  if (auto removed = _clearTimedOutSlot(cell)) {
    // The cleared slot may belong to another device. Its stop flag goes only when it has no other
    // timed-out cell left.
    _clearTimedOutStopFlagIfIdle(removed->deviceId);
    state().livePreviewTimedOutSlots.refresh();
    state().textureIds.refresh();
  }
  state().livePreviewTimedOut.refresh();
  return false;
}

QCoro::Task<void> LiveTimeLimitLogic::_prepareTimedOutDeviceReplay(std::string deviceId) {
  const TimedOutEntries entries = _getTimedOutEntriesForDevice(deviceId);
  if (entries.empty()) co_return;
  auto& positions = state().previewPos[deviceId];
  // Gives each timed-out channel its old cell again, so that a replay started elsewhere lands in
  // the same places.
  for (const auto& [cell, slot] : entries) positions.setAt(slot.channel, cell);
}

// True means that no cleanup is left for the device. False means that one failed or the page
// closed, and the caller must not replay.
QCoro::Task<bool> LiveTimeLimitLogic::_awaitTimedOutCleanupBeforeReplay(std::string deviceId) {
  auto self = core::guard(this);
  // Looks again after each task, since finishTimedOutLivePlay can register a new one for the same
  // device during the wait.
  while (!closed_) {
    const auto found = _timedOutCleanupTasks.find(deviceId);
    if (found == _timedOutCleanupTasks.end()) co_return true;
    const LiveSharedTaskPtr task = found->second;
    auto waiting = task->outcome();
    const auto failure = co_await std::move(waiting);
    CORE_GUARD_OR_RETURN(self, false);
    // The finished task has to leave the map before the next round, which would otherwise find it
    // again. It is also removed after a failure, so the user's next attempt does not meet the old
    // error.
    forgetLiveTask(_timedOutCleanupTasks, deviceId, task);
    if (failure) {
      KQLog::error("等待直播预览超时收尾失败 device=" + deviceId + ": " + *failure + "\n", "PLAY");
      co_return false;
    }
  }
  co_return false;
}

QCoro::Task<void> LiveTimeLimitLogic::_resetTimedOutPreviewPositions(std::string deviceId,
                                                                     std::optional<std::set<int>> channels) {
  std::vector<int> cells;
  for (const auto& [cell, slot] : _getTimedOutEntriesForDevice(deviceId)) {
    // Without a channel set, all timed-out cells of the device are reset; with one, only the cells
    // of those channels.
    if (!channels || channels->contains(slot.channel)) cells.push_back(cell);
  }
  if (cells.empty()) co_return;
  auto resetting = resetLivePreviewPositions(player(), cells);
  co_await std::move(resetting);
}

}  // namespace pages
