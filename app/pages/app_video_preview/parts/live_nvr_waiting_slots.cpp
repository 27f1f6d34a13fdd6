// Cells that wait for an NVR channel while the NVR or the channel camera sleeps or
// still connects: made at the channel's position, checked once a second, restarted one
// NVR at a time (at least 3 s apart) when the channel is ready, and given up when the
// channel cannot play.
#include <chrono>
#include <exception>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "basedeps/durations.h"
#include "pages/app_video_preview/live_stream_quality.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/parts/live_nvr_waiting_slots.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/saved_live_positions.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"

namespace pages {
namespace app_video_preview_nvr_waiting {

// True for the two states that keep a cell waiting. Ready and unavailable both give false, so
// neither can create a waiting cell.
bool waits(NvrChannelAvailability availability) {
  return availability == NvrChannelAvailability::waitingForWake ||
         availability == NvrChannelAvailability::waitingForConnection;
}

// Whatever is not waitingForWake maps to connecting, ready included. A slot that waited as waking
// therefore turns to connecting when its channel becomes ready, and keeps that reason while the
// restarted stream is on its way.
LivePreviewWaitingReason reasonOf(NvrChannelAvailability availability) {
  return availability == NvrChannelAvailability::waitingForWake ? LivePreviewWaitingReason::waking
                                                                : LivePreviewWaitingReason::connecting;
}

// Null when the channel lies outside nvrList, and also when the list holds an empty entry for it.
// Callers hand the result straight to nvrChannelAvailability, which judges a missing model too.
const model::DeviceModel* channelModelOf(const model::DeviceDesktop& nvr, int channel) {
  return channel >= 0 && channel < static_cast<int>(nvr.nvrList.size())
             ? nvr.nvrList[static_cast<size_t>(channel)].get()
             : nullptr;
}

}  // namespace app_video_preview_nvr_waiting

using namespace app_video_preview_nvr_waiting;

LiveNvrWaitingSlots::LiveNvrWaitingSlots(LiveNvrWaitingNeeds needs)
    : state_(needs.state),
      devices_(needs.devices),
      extensions_(needs.extensions),
      allocator_(needs.allocator),
      saved_(needs.saved),
      resolution_(needs.resolution),
      play_(needs.play) {}

// closed_ keeps _ensureNvrWaitingStateTimer from arming the timer again when a late call still
// sets a slot. A restart that is already awaiting runs on; its later erase finds no id in the
// emptied set and does nothing.
void LiveNvrWaitingSlots::close() {
  closed_ = true;
  _nvrWaitingStateTimer.cancel();
  _restartingNvrWaitingDeviceIds.clear();
  _lastNvrWaitingRetryAt.clear();
}

// Creates or refreshes the waiting mark of one cell. It may be called repeatedly for the same
// channel: an unchanged slot causes no notification, and the check timer is merely kept running.
void LiveNvrWaitingSlots::_setNvrWaitingSlot(model::DeviceDesktop& nvr, int channel, int position,
                                             NvrChannelAvailability availability) {
  if (!isGlobalPosition(position) || !waits(availability)) return;
  // Positions beyond the main cells count only while an extension window covers them; otherwise no
  // cell exists to show the wait.
  if (position >= static_cast<int>(state().textureIds.value().size()) &&
      !extensions_.contexts().contextForPosition(position)) {
    return;
  }
  const LivePreviewWaitingReason reason = reasonOf(availability);
  // A live picture or a timed-out mark takes precedence over waiting, so callers must take the old
  // texture out of the cell before they ask for a waiting slot.
  if (state().cells.hasLiveTextureAtPosition(position) || state().livePreviewTimedOutSlots.value().count(position)) {
    return;
  }
  const std::string deviceId = nvr.ownDevice().id;
  const auto& waitingCells = state().livePreviewWaitingSlots.value();
  const auto existing = waitingCells.find(position);
  // A cell that already waits for another channel keeps its first owner; the newcomer is dropped
  // without notice.
  if (existing != waitingCells.end() && !existing->second.matches(deviceId, channel)) return;
  const std::string title = nvr.getName(channel);
  if (existing == waitingCells.end() || existing->second.reason != reason || existing->second.title != title) {
    state().livePreviewWaitingSlots.update([&](std::map<int, LivePreviewWaitingSlot>& map) {
      map[position] = {deviceId, channel, title, reason};
    });
    _notifyNvrWaitingSlotsChanged();
  }
  _ensureNvrWaitingStateTimer();
}

// Marks the channels of the mask that sleep or connect, at the positions already recorded for the
// NVR. Ready and unavailable channels are passed over, and existing slots are not removed here.
void LiveNvrWaitingSlots::_syncNvrWaitingSlotsForMask(model::DeviceDesktop& nvr, uint64_t mask) {
  const PackedInt32Dynamic positions = state().cells.positionsOf(nvr.ownDevice().id);
  for (int channel : maskChannels(mask)) {
    // The first channel without an entry ends the whole loop, which relies on maskChannels listing
    // channels in ascending order.
    if (channel >= positions.length()) break;
    const NvrChannelAvailability availability = nvrChannelAvailability(channelModelOf(nvr, channel), &nvr.ownDevice());
    if (waits(availability)) _setNvrWaitingSlot(nvr, channel, positions.at(channel), availability);
  }
}

// Texture ids are refreshed too although they may not have changed, so that observers of the main
// cells redraw; extension windows get their state through the scheduled sync.
void LiveNvrWaitingSlots::_notifyNvrWaitingSlotsChanged() {
  state().livePreviewWaitingSlots.refresh();
  state().textureIds.refresh();
  extensions_.scheduleStateSync();
}

// Does nothing while a timer runs, no cell waits or the page has closed, so it can follow every
// slot change.
void LiveNvrWaitingSlots::_ensureNvrWaitingStateTimer() {
  if (_nvrWaitingStateTimer.isActive() || state().livePreviewWaitingSlots.value().empty() || closed_) return;
  _nvrWaitingStateTimer =
      core::Clock::instance().repeating(basedeps::clientDuration("nvrWaitingCheckMs"), this, [this] { _reconcileNvrWaitingSlots(); });
}

// One pass of the periodic check. It first brings each slot in line with its channel, collecting
// the NVRs that became ready, then announces the changes once, and last launches the restarts.
void LiveNvrWaitingSlots::_reconcileNvrWaitingSlots() {
  // Updates made during a pass can reach observers that call back in here; the flag turns such a
  // nested call away, and the guard resets it on every way out.
  if (_reconcilingNvrWaitingStates) return;
  _reconcilingNvrWaitingStates = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{_reconcilingNvrWaitingStates};

  // A copy, because the loop erases and rewrites entries of the live map. It also keeps the slot
  // passed to _releaseNvrWaitingSlot valid after its entry is gone.
  const std::map<int, LivePreviewWaitingSlot> entries = state().livePreviewWaitingSlots.value();
  bool changed = false;
  std::vector<std::string> ready;
  for (const auto& [position, slot] : entries) {
    if (state().cells.hasLiveTextureAtPosition(position)) {
      state().livePreviewWaitingSlots.update([&](auto& map) { map.erase(position); });
      changed = true;
      continue;
    }
    auto nvr = devices_.getDModelById(slot.deviceId);
    // A device that cannot be found now keeps its slot, and the next pass looks again.
    if (!nvr) continue;
    const NvrChannelAvailability availability =
        nvrChannelAvailability(channelModelOf(*nvr, slot.channel), &nvr->ownDevice());
    if (availability == NvrChannelAvailability::unavailable) {
      // Passing true also drops the saved position, so the given-up channel no longer reserves
      // this cell.
      _releaseNvrWaitingSlot(position, slot, true);
      changed = true;
      continue;
    }
    if (reasonOf(availability) != slot.reason) {
      state().livePreviewWaitingSlots.update([&](std::map<int, LivePreviewWaitingSlot>& map) {
        map[position] = {slot.deviceId, slot.channel, slot.title, reasonOf(availability)};
      });
      changed = true;
    }
    // The restart covers the whole NVR, so a device is listed once even when several of its
    // channels are ready.
    if (availability == NvrChannelAvailability::ready &&
        std::find(ready.begin(), ready.end(), slot.deviceId) == ready.end()) {
      ready.push_back(slot.deviceId);
    }
  }
  if (changed) _notifyNvrWaitingSlotsChanged();

  const int64_t now = core::Clock::instance().now().toMSecsSinceEpoch();
  // The spacing is kept per device: two different NVRs can start in the same pass, while one NVR
  // must wait. With a retry time of 3000 ms and a last start at 10000, a pass at 12000 skips it
  // and one at 13000 goes on.
  for (const std::string& deviceId : ready) {
    const auto last = _lastNvrWaitingRetryAt.find(deviceId);
    if (last != _lastNvrWaitingRetryAt.end() && now - last->second < basedeps::clientDuration("nvrWaitingRetryMs").count()) continue;
    // A restart can outlast the retry time, so the spacing alone would let a second one overlap
    // it.
    if (_restartingNvrWaitingDeviceIds.contains(deviceId)) continue;
    _restartingNvrWaitingDeviceIds.insert(deviceId);
    // Both marks are set before the launch, since the coroutine may run its first part, or even
    // finish, inside that call.
    _lastNvrWaitingRetryAt[deviceId] = now;
    core::launch(_restartNvrWaitingStreams(deviceId), "restart waiting NVR channels");
  }
  // The timer ends here when the last slot has gone, including slots released elsewhere without
  // cancelling it.
  if (state().livePreviewWaitingSlots.value().empty()) _nvrWaitingStateTimer.cancel();
}

// Starts the waiting channels of one NVR together with those already in its play mask. The slots
// are read again here, as they may have changed since the pass that chose the device.
QCoro::Task<void> LiveNvrWaitingSlots::_restartNvrWaitingStreams(std::string deviceId) {
  auto self = core::guard(this);
  // The exception is held back so that the device's restarting mark is erased first. If the mark
  // stayed, later passes would skip this NVR until the page closes.
  std::exception_ptr failure;
  try {
    auto nvr = devices_.getDModelById(deviceId);
    uint64_t bits = 0;
    for (const auto& [position, slot] : state().livePreviewWaitingSlots.value()) {
      if (slot.deviceId == deviceId) bits |= channelBit(slot.channel);
    }
    if (nvr && bits != 0) {
      // The waiting bits are added to the mask, not put in its place: 0b0001 with a waiting bit
      // 0b0100 gives 0b0101, so the channel already playing stays in the request.
      nvr->livePlayMaskNvr.setValue(nvr->livePlayMaskNvr.value() | static_cast<int64_t>(bits));
      // Must follow the play mask change and precede the restart, which reads the resolution mask
      // as its stream mask.
      resolution_._syncNvrResolutionMask(*nvr);
      KQLog::info("NVR 等待通道重新开始直播 device=" + deviceId +
                  " mask=" + std::to_string(nvr->livePlayMaskNvr.value()));
      auto starting = play_.restartWaitingNvrChannels(deviceId, static_cast<uint64_t>(nvr->livePlayMaskNvr.value()),
                                                      static_cast<uint64_t>(nvr->livePlayResolutionMaskNvr.value()));
      (void)co_await std::move(starting);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The part may have been destroyed during the await, so its set is touched only while the guard
  // holds.
  if (self) _restartingNvrWaitingDeviceIds.erase(deviceId);
  if (failure) std::rethrow_exception(failure);
}

// Gives up one waiting cell with all that was held for it: position, reservation, window owner and
// play bits. It does not notify, which lets callers release several and announce once. The slot
// must be a copy, because the first statement erases the map entry it would otherwise refer to.
void LiveNvrWaitingSlots::_releaseNvrWaitingSlot(int position, const LivePreviewWaitingSlot& slot,
                                                 bool removeSavedReservation) {
  state().livePreviewWaitingSlots.update([&](auto& map) { map.erase(position); });
  // If a live texture has reached the cell meanwhile, the picture and its position are left alone.
  if (!state().cells.hasLiveTextureAtPosition(position)) {
    auto found = state().previewPos.find(slot.deviceId);
    // The channel may have been moved since; its recorded position is cleared only if it still
    // names this cell.
    if (found != state().previewPos.end() && found->second.at(slot.channel) == position) {
      found->second.setAt(slot.channel, -1);
    }
    if (position >= 0 && position < static_cast<int>(state().textureIds.value().size())) {
      state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(position)] = -1; });
      state().cells.disconnectedSlots.erase(position);
    }
  }
  std::erase_if(allocator_.pendingOwners, [&](const auto& item) {
    return item.first == position && item.second.matches(slot.deviceId, slot.channel);
  });
  (void)extensions_.contexts().releaseNvrStreamOwnersForDevice(slot.deviceId, slot.channel);
  if (auto nvr = devices_.getDModelById(slot.deviceId)) {
    // Without clearing these bits, the next restart of this NVR would ask for the given-up channel
    // again.
    nvr->livePlayMaskNvr.clearBit(slot.channel);
    nvr->livePlayResolutionMaskNvr.clearBit(slot.channel);
    play_.syncNvrPlayAll(*nvr);
  }
  if (removeSavedReservation) _removeOfflineNvrSavedReservation(slot.deviceId, slot.channel);
}

// Releases the waiting cells of one channel, or of the whole NVR when no channel is given, and
// tells whether there were any. Saved positions are kept, so a later start can use the same cells.
bool LiveNvrWaitingSlots::_releaseNvrWaitingSlotsForDevice(const std::string& deviceId, std::optional<int> channel) {
  // Copied out first, since each release changes the map being searched.
  std::vector<std::pair<int, LivePreviewWaitingSlot>> matching;
  for (const auto& [position, slot] : state().livePreviewWaitingSlots.value()) {
    if (slot.deviceId == deviceId && (!channel || slot.channel == *channel)) matching.emplace_back(position, slot);
  }
  if (matching.empty()) return false;
  for (const auto& [position, slot] : matching) _releaseNvrWaitingSlot(position, slot, false);
  _notifyNvrWaitingSlotsChanged();
  return true;
}

// Removes only the waiting marks, for a channel whose picture has arrived: its position, play bits
// and saved place stay as they are, unlike in _releaseNvrWaitingSlot.
void LiveNvrWaitingSlots::_clearNvrWaitingSlotsForChannel(const std::string& deviceId, int channel) {
  std::vector<int> positions;
  for (const auto& [position, slot] : state().livePreviewWaitingSlots.value()) {
    if (slot.matches(deviceId, channel)) positions.push_back(position);
  }
  if (positions.empty()) return;
  for (int position : positions) state().livePreviewWaitingSlots.update([&](auto& map) { map.erase(position); });
  _notifyNvrWaitingSlotsChanged();
  if (state().livePreviewWaitingSlots.value().empty()) _nvrWaitingStateTimer.cancel();
}

// Forgets the channel in all three saved records: the device's position list, the owners by
// position and the play-all reservations.
void LiveNvrWaitingSlots::_removeOfflineNvrSavedReservation(const std::string& deviceId, int channel) {
  if (auto saved = saved_.byDevice.find(deviceId);
      saved != saved_.byDevice.end() && channel >= 0 && channel < static_cast<int>(saved->second.size())) {
    saved->second[static_cast<size_t>(channel)] = -1;
  }
  // Positions left without owners are collected and erased after the loop, because erasing them
  // inside it would invalidate the iteration over owners.
  std::vector<int> emptied;
  for (auto& [position, devices] : saved_.owners) {
    auto own = devices.find(deviceId);
    if (own != devices.end()) {
      own->second.erase(channel);
      if (own->second.empty()) devices.erase(own);
    }
    if (devices.empty()) emptied.push_back(position);
    auto reserved = saved_.playAllReservations.find(position);
    // The play-all reservation belongs to the device, so it stays while another channel of the
    // same NVR still owns this position.
    if (reserved != saved_.playAllReservations.end() && reserved->second == deviceId && !devices.contains(deviceId)) {
      saved_.playAllReservations.erase(reserved);
    }
  }
  for (int position : emptied) saved_.owners.erase(position);
}

// True as soon as one channel of the mask waits; the others may be playing or stopped.
bool LiveNvrWaitingSlots::_hasNvrWaitingSlot(const std::string& deviceId, uint64_t mask) const {
  for (const auto& [position, slot] : state().livePreviewWaitingSlots.value()) {
    if (slot.deviceId == deviceId && (mask & channelBit(slot.channel))) return true;
  }
  return false;
}

}  // namespace pages
