// The native player's live events on the page's cells, marks and parts.
#include "pages/app_video_preview/parts/live_player_events.h"

#include <QVariant>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_enums.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/parts/live_camera_play.h"
#include "pages/app_video_preview/parts/live_covers.h"
#include "pages/app_video_preview/parts/live_list_selection.h"
#include "pages/app_video_preview/parts/live_nvr_waiting_slots.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "player_binding/player_event_channels.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using widgets::kLivePlayType;

// Nothing when the index is past the end or the value is not an integer, so the handler can tell a
// missing argument from a zero.
std::optional<int64_t> integerAt(const EncodableList& list, size_t index) {
  if (index >= list.size()) return std::nullopt;
  const EncodableValue& item = list[index];
  if (!item.Is<int32_t>() && !item.Is<int64_t>()) return std::nullopt;
  return item.LongValue();
}

// Null for an unknown handle and also for an entry that is not a DeviceInfo; callers treat both as
// an event without a device.
std::shared_ptr<model::DeviceInfo> entryOfHandle(int64_t clientPtr) {
  return std::dynamic_pointer_cast<model::DeviceInfo>(
      stores::DeviceManager::getInstance().getDeviceInfoByHandle(clientPtr));
}

}  // namespace

LivePlayerEvents::LivePlayerEvents(LivePlayerEventsNeeds needs)
    : state_(needs.state),
      devices_(needs.devices),
      extensions_(needs.extensions),
      cameraPlay_(needs.cameraPlay),
      covers_(needs.covers),
      timeLimit_(needs.timeLimit),
      nvrWaiting_(needs.nvrWaiting),
      reconnect_(needs.reconnect),
      selection_(needs.selection),
      resolution_(needs.resolution),
      sound_(needs.sound),
      page_(needs.page) {}

// Takes events laid out as handle, name, then arguments from index 2 on, and drops those whose
// shape does not fit. The list pointer refers into the by-value event, which lives in the
// coroutine's frame, so it stays valid over the awaits.
QCoro::Task<void> LivePlayerEvents::_onCommandListener(EncodableValue event) {
  const auto* list = event.GetIf<EncodableList>();
  if (!list || list->size() < 2 || !(*list)[1].Is<std::string>()) co_return;
  const std::string name = std::get<std::string>((*list)[1]);
  const auto handle = integerAt(*list, 0);
  if (name == "LivePlayOK") {
    // The order is texture, position, channel; one missing value drops the event, since a picture
    // without its cell cannot be placed.
    const auto texture = integerAt(*list, 2), position = integerAt(*list, 3), channel = integerAt(*list, 4);
    if (!handle || !texture || !position || !channel) co_return;
    onLivePlayOk(*handle, static_cast<int>(*texture), static_cast<int>(*position), static_cast<int>(*channel));
  } else if (name == "LiveModeTextureSizeChanged") {
    const auto oldTexture = integerAt(*list, 2), newTexture = integerAt(*list, 3), channel = integerAt(*list, 4);
    if (!handle || !oldTexture || !newTexture || !channel) co_return;
    auto changing = onTextureSizeChanged(*handle, static_cast<int>(*oldTexture), static_cast<int>(*newTexture),
                                         static_cast<int>(*channel));
    co_await std::move(changing);
  } else if (name == "LivePauseState") {
    const auto texture = integerAt(*list, 2), paused = integerAt(*list, 3);
    if (!texture || !paused) co_return;
    // The event reports paused while the action wants playing, hence the comparison: 0 becomes
    // true.
    LivePageSources::sync().handleVideoControlAction(*texture, "play_pause", QVariant(*paused == 0));
  } else if (name == "AudioInputOK" || name == "AudioInputAlreadyOpened" || name == "CloseAudioInputOK" ||
             name == "NoAudioInputDevice" || name.starts_with("AudioInputErr")) {
    if (!handle) co_return;
    sound_._handleAudioInputNativeState(*handle, name, static_cast<int>(integerAt(*list, 2).value_or(0)));
  } else if (name == "livePlayBreakDown") {
    const auto texture = integerAt(*list, 2), breakState = integerAt(*list, 3);
    // The channel is optional here. When it is absent, -1 makes onLivePlayBreakDown take the
    // channel from the texture's control state.
    const int channel = static_cast<int>(list->size() > 4 ? integerAt(*list, 4).value_or(-1) : -1);
    // Only state 0 with a positive texture is handled as a breakdown; other states are ignored.
    if (texture && breakState && *texture > 0 && *breakState == 0) onLivePlayBreakDown(static_cast<int>(*texture), channel);
  } else if (name == "livePlayStalled") {
    if (!handle) co_return;
    auto restarting = onLivePlayStalled(*handle, integerAt(*list, 2).value_or(0));
    co_await std::move(restarting);
  } else {
    const auto result = integerAt(*list, 2);
    KQLog::debug("live event " + name + " handle=" + std::to_string(handle.value_or(0)) +
                 " result=" + std::to_string(result.value_or(0)));
  }
}

// Puts a started stream into its cell. For a known device it first fills the control state, ends
// the wait and records the texture under the channel; then the main or window cell takes the
// texture. With an unknown handle the cell still gets its texture, but without device records.
void LivePlayerEvents::onLivePlayOk(int64_t clientPtr, int texture, int position, int channel) {
  auto& sync = LivePageSources::sync();
  KQLog::debug("LivePlayOK handle=" + std::to_string(clientPtr) + " texture=" + std::to_string(texture) +
               " pos=" + std::to_string(position));
  auto entry = entryOfHandle(clientPtr);
  std::shared_ptr<model::DeviceDesktop> wrapper;
  if (entry) {
    const std::string deviceId = entry->id();
    (void)sync.assignDeviceToVideo(texture, kLivePlayType);
    wrapper = devices_.getDModelById(deviceId);
    // A listed entry without a desktop model ends the handling here, before any cell is written.
    if (!wrapper) return;
    if (auto control = sync.getVideoControlState(kLivePlayType, texture)) {
      _initePrimaryVideoControlState(*control, *wrapper, channel);
    }
    // Done before the texture is stored, so no restart is launched for a channel that already
    // plays.
    nvrWaiting_._clearNvrWaitingSlotsForChannel(deviceId, channel);
    const bool extension = position >= kMainCellCount || extensions_.contexts().contextForPosition(position);
    if (extension) {
      KQLog::file("扩展窗口触发直播封面刷新: device=" + deviceId + " channel=" + std::to_string(channel) +
                      " pos=" + std::to_string(position) + " texture=" + std::to_string(texture),
                  "livePLAY");
    }
    // Launched, not awaited: the cell must show the picture without waiting for its cover.
    core::launch(covers_.updateLiveCover(wrapper, clientPtr, channel, extension, extension), "live cover");
    sync.deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
      // The list is indexed by channel and padded with -1: channel 3 on an empty list gives three
      // -1 entries and then the texture. A negative channel adds and writes nothing.
      auto& list = map[deviceId];
      while (static_cast<int>(list.size()) <= channel) list.push_back(-1);
      if (channel >= 0) list[static_cast<size_t>(channel)] = texture;
    });
    // A restarted device takes its timed-out cell back wherever the player put it.
    if (timeLimit_._replaceTimedOutSlotWithTexture(deviceId, channel, position, texture)) position = -1;
  }
  // After a timed-out cell was taken back, position is -1 and neither branch runs, so the texture
  // is not placed a second time.
  if (position >= 0 && position < kMainCellCount) {
    // The new picture replaces whatever timed-out mark the cell had. The empty updates below
    // change no data themselves; they announce the change to observers.
    if (auto cleared = timeLimit_._clearTimedOutSlot(position)) {
      timeLimit_._clearTimedOutStopFlagIfIdle(cleared->deviceId);
      state().livePreviewTimedOutSlots.update([](auto&) {});
      state().livePreviewTimedOut.update([](auto&) {});
    }
    state().cells.disconnectedSlots.erase(position);
    // Indexing by position relies on textureIds holding at least kMainCellCount entries.
    state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(position)] = texture; });
  } else if (position >= kMainCellCount) {
    // Window cells belong to the extension context, which also learns the owner: device, channel
    // and whether it is an NVR.
    extensions_.contexts().attachTextureAtPosition(
        position, texture, channel, entry ? std::optional<std::string>(entry->id()) : std::nullopt,
        wrapper && wrapper->isNvr);
  }
  state().textureIds.refresh();
  if (entry) {
    // Reported last, when the cell already shows the stream, so the reconnect logic and the list
    // selection work on the finished state.
    reconnect_.noteLivePicture(entry->id());
    selection_._revealCreatedLivePreviewIfSelected(entry->id(), channel);
  }
}

// Follows a texture that was replaced or, with -1 as the new id, released. A window cell is
// switched first, then a main cell along with its control state and channel map; what remains for
// a window-only texture is handed to the page at the end.
QCoro::Task<void> LivePlayerEvents::onTextureSizeChanged(int64_t clientPtr, int oldTexture, int newTexture,
                                                             int channel) {
  if (oldTexture <= 0) co_return;
  auto self = core::guard(this);
  auto& sync = LivePageSources::sync();
  auto entry = entryOfHandle(clientPtr);
  const bool inExtension = extensions_.contexts().replaceExtensionTexture(oldTexture, newTexture);
  auto& ids = state().textureIds;
  const auto found = std::find(ids.value().begin(), ids.value().end(), oldTexture);
  // Kept as a bool because the iterator must not be used after the list is updated or the
  // coroutine has awaited.
  const bool inMain = found != ids.value().end();
  if (found != ids.value().end()) {
    const int position = static_cast<int>(found - ids.value().begin());
    state().cells.disconnectedSlots.erase(position);
    ids.update([&](std::vector<int>& list) { list[static_cast<size_t>(position)] = newTexture; });
    if (entry) {
      const std::string deviceId = entry->id();
      if (newTexture == -1) {
        // Recording is switched off while the old texture still has its control state;
        // removeVideoMapping takes that away further down.
        sync.handleVideoControlAction(oldTexture, "record", QVariant(false));
        KQLog::debug("live texture released " + std::to_string(oldTexture));
        sync.deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
          auto& list = map[deviceId];
          auto at = std::find(list.begin(), list.end(), oldTexture);
          if (at != list.end()) *at = -1;
        });
        // One NVR channel's texture going away neither stops the NVR's streams nor
        // touches its other channels' cells: the NVR stops through its own stop.
        auto wrapper = devices_.getDModelById(deviceId);
        // A missing model is handled like a single camera and stopped by its id.
        if (!wrapper || !wrapper->isNvr) {
          auto stopping = cameraPlay_.stopLivePlay(deviceId, true);
          co_await std::move(stopping);
          CORE_GUARD_OR_RETURN(self);
        }
        sync.removeVideoMapping(oldTexture, kLivePlayType);
        sync.deviceIdToVideoMapLivePlay.update([](auto&) {});
      } else {
        // Must be read before updateVideoKey, which moves the state away from the old id.
        const bool hadState = sync.getVideoControlState(kLivePlayType, oldTexture) != nullptr;
        sync.updateVideoKey(oldTexture, newTexture, kLivePlayType);
        sync.deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
          for (auto& value : map[deviceId]) {
            if (value == oldTexture) value = newTexture;
          }
        });
        // With nothing to move, the new texture would have no device, title or channel, so a fresh
        // state is set up as for a started stream.
        if (!hadState) {
          auto control = sync.assignDeviceToVideo(newTexture, kLivePlayType);
          auto wrapper = devices_.getDModelById(deviceId);
          if (control && wrapper) _initePrimaryVideoControlState(*control, *wrapper, channel);
        }
      }
    }
  }
  state().textureIds.refresh();
  // Without a usable new texture, the overlay state tied to the old one has to be cleared up.
  if (newTexture < 1) page_.handleDetachedTextureOverlayState(oldTexture);
  // Main cells were fully handled above; this covers a texture that only an extension window
  // showed.
  if (inExtension && entry && !inMain) {
    auto syncing = page_.syncExtensionTextureState(devices_.getDModelById(entry->id()), oldTexture, newTexture, channel);
    co_await std::move(syncing);
  }
}

// Asks for a reconnect when a stream delivers no picture. The quiet time is only logged, since the
// decision that the stream stalled has already been made by the sender. An unknown device or a
// closed page ends it quietly.
QCoro::Task<void> LivePlayerEvents::onLivePlayStalled(int64_t clientPtr, int64_t quietMs) {
  auto entry = entryOfHandle(clientPtr);
  if (!entry || closed_) co_return;
  auto wrapper = devices_.getDModelById(entry->id());
  if (!wrapper) co_return;
  KQLog::warn("直播无画面 device=" + entry->id() + " quiet_ms=" + std::to_string(quietMs) + "，重新开始直播");
  // The session is up, so no disconnect runs the reconnect: it is asked for here, and
  // goes the same way (the old cells released, the start with automatic reconnect).
  auto reconnecting = reconnect_._requestLiveReconnect(wrapper);
  co_await std::move(reconnecting);
}

// Decides what becomes of a cell whose stream ended. The cell is given up, kept as disconnected,
// or kept as a waiting cell, and a reconnect may be started. The order matters: the decision comes
// first, then window and main cells, then masks and reservations, and the reconnect last, so that
// it starts from settled records.
void LivePlayerEvents::onLivePlayBreakDown(int texture, int eventChannel) {
  auto& sync = LivePageSources::sync();
  auto control = sync.getVideoControlState(kLivePlayType, texture);
  // The control state is what links a texture to its device, so a texture without one is ignored.
  if (!control) return;
  const std::string deviceId = control->did.value().toStdString();
  const int channel = eventChannel >= 0 ? eventChannel : control->channel.value();
  auto wrapper = devices_.getDModelById(deviceId);
  auto model = wrapper ? wrapper->device() : nullptr;
  // The play mask bit tells that this NVR channel is meant to be playing. A single camera gives
  // false here and goes on only with a reconnect that is already pending.
  const bool channelLive = wrapper && wrapper->isNvr && channel >= 0 && wrapper->livePlayMaskNvr.getBit(channel);
  const bool looksOffline = model && (model->onLineStatus.value() == model::DeviceOnLineState::offline ||
                                      model->onLineStatus.value() == model::DeviceOnLineState::none);
  bool reconnect = false;
  if (channelLive && !extensions_.isAutomaticReconnectSuppressed(deviceId)) {
    // A running reconnect is continued whatever the connection state says now.
    if (reconnect_.isReconnectPending(deviceId)) {
      reconnect = true;
    } else if (model) {
      using model::DeviceConnectState;
      const DeviceConnectState connection = model->connectState.value();
      // After a wrong password, a full device or an illegal state, no new reconnect is begun from
      // here.
      const bool reconnectable = connection != DeviceConnectState::password &&
                                 connection != DeviceConnectState::maxUser && connection != DeviceConnectState::illegal;
      // Connected and online means just this stream ended, so the result is false. Connected but
      // offline gives true, because the session state lags behind; a dropped connection gives true
      // as well.
      reconnect = reconnectable && (connection != DeviceConnectState::connected || looksOffline);
    }
  }
  // An NVR channel that can no longer play gives its cell up; one that sleeps or
  // connects keeps it as a waiting cell.
  NvrChannelAvailability availability = NvrChannelAvailability::ready;
  if (wrapper && wrapper->isNvr) {
    const model::DeviceModel* channelModel = channel >= 0 && channel < static_cast<int>(wrapper->nvrList.size())
                                                 ? wrapper->nvrList[static_cast<size_t>(channel)].get()
                                                 : nullptr;
    availability = nvrChannelAvailability(channelModel, &wrapper->ownDevice());
  }
  const bool waits = availability == NvrChannelAvailability::waitingForWake ||
                     availability == NvrChannelAvailability::waitingForConnection;
  // While a reconnect is due, an unavailable channel does not lose its cell, since the state may
  // be down to the lost connection alone.
  const bool channelGone = wrapper && wrapper->isNvr && availability == NvrChannelAvailability::unavailable && !reconnect;
  auto& contexts = extensions_.contexts();
  // Looked up now, because after the replacement below the window no longer holds the texture
  // under this id.
  const int extensionPosition = contexts.positionForTexture(texture);
  if (channelGone) {
    (void)contexts.releaseNvrStreamOwnersForDevice(deviceId, channel);
  } else {
    (void)contexts.replaceExtensionTexture(texture, -texture);
    // Comes after the texture was negated: _setNvrWaitingSlot refuses a cell that still counts as
    // live.
    if (wrapper && extensionPosition >= 0 && waits) nvrWaiting_._setNvrWaitingSlot(*wrapper, channel, extensionPosition, availability);
  }
  // Takes the texture out of the device's channel list and ends its recording mark. An unknown
  // device is left out, not added with an empty list.
  sync.deviceIdToVideoMapLivePlay.update([&](std::map<std::string, std::vector<int64_t>>& map) {
    auto found = map.find(deviceId);
    if (found == map.end()) return;
    for (auto& value : found->second) {
      if (value != texture) continue;
      widgets::VideoControlStates::ControlUpdate update;
      update.isRecording = false;
      sync.updateVideoControlState(sync.activePlayType(), texture, update);
      value = -1;
    }
  });
  control->recordLiveTimer.cancel();
  // A window's stream that broke down takes a timed-out overlay of its texture along.
  if (extensionPosition >= 0) page_.handleDetachedTextureOverlayState(texture);
  // A texture that only a window showed is not found here, and the main cells stay untouched.
  const auto& ids = state().textureIds.value();
  const auto found = std::find(ids.begin(), ids.end(), texture);
  if (found != ids.end()) {
    const int position = static_cast<int>(found - ids.begin());
    // Creates an empty position record if the device has none yet, so that setAt has something to
    // write to.
    auto& positions = state().previewPos[deviceId];
    // A given-up cell becomes free: its texture is -1 and the channel loses its position. Any
    // other cell keeps both, so the stream can return to the same place.
    if (channelGone) {
      state().cells.disconnectedSlots.erase(position);
      if (channel >= 0) positions.setAt(channel, -1);
      state().textureIds.update([&](std::vector<int>& list) { list[static_cast<size_t>(position)] = -1; });
    } else {
      state().cells.disconnectedSlots[position] = DisconnectedMainLiveSlot{deviceId, channel, texture};
      if (channel >= 0) positions.setAt(channel, position);
      // The negative id marks the stream as broken yet keeps it identifiable: 42 becomes -42, and
      // its absolute value still finds the control state. The waiting slot below needs this done
      // first, because a live cell is refused.
      state().textureIds.update([&](std::vector<int>& list) { list[static_cast<size_t>(position)] = -texture; });
      if (wrapper && waits) nvrWaiting_._setNvrWaitingSlot(*wrapper, channel, position, availability);
    }
  }
  // Record timers are kept per device, so the lookup uses no channel.
  if (auto timer = state().recordTimers.find(deviceId); timer != state().recordTimers.end()) {
    timer->second.cancel();
    state().recordTimers.erase(timer);
  }
  // Implies a non-null NVR wrapper, which is why it is used below without another check.
  if (channelGone) {
    (void)nvrWaiting_._releaseNvrWaitingSlotsForDevice(deviceId, channel);
    // Needed separately, because releasing the waiting slots for a device leaves saved positions
    // alone, and the channel may have had no waiting slot at all.
    nvrWaiting_._removeOfflineNvrSavedReservation(deviceId, channel);
    if (channel >= 0) {
      // Cleared before syncNvrPlayAll, which compares the NVR's play-all mark with its channels.
      wrapper->livePlayMaskNvr.clearBit(channel);
      wrapper->livePlayResolutionMaskNvr.clearBit(channel);
    }
    page_.syncNvrPlayAll(*wrapper);
    sync.removeVideoMapping(texture, kLivePlayType);
    extensions_.scheduleStateSync();
  }
  sync.deviceIdToVideoMapLivePlay.update([](auto&) {});
  state().textureIds.refresh();
  // Runs when the cells have their final texture ids, and before a reconnect can change them
  // again.
  reconnect_.syncReconnectingCells();
  // At most one of the three is launched. A new or continued NVR reconnect goes first; a pending
  // one whose device is already connected needs just the live start; otherwise the pending
  // attempts go on. A channel that was given up starts nothing.
  if (reconnect && wrapper) {
    core::launch(reconnect_._requestLiveReconnect(wrapper), "live reconnect");
  } else if (!channelGone && model && reconnect_.isReconnectPending(deviceId) &&
             model->connectState.value() == model::DeviceConnectState::connected) {
    core::launch(reconnect_._restartLivePlayAfterConnection(deviceId), "live restart");
  } else if (!channelGone && wrapper && reconnect_.isReconnectPending(deviceId)) {
    // Its reconnect was asked for before the stream broke down: the attempts go on
    // (joined when one runs or is due).
    core::launch(reconnect_._requestLiveReconnect(wrapper), "live reconnect");
  }
}

// Fills the control state of a texture from its device and channel, both for a new stream and for
// a replaced texture without a state. Breakdown handling and page share later read device, channel
// and title from here, so they must be set before the state is used.
player_binding::VideoControlState& LivePlayerEvents::_initePrimaryVideoControlState(
    player_binding::VideoControlState& control, model::DeviceDesktop& device, int channel) {
  auto model = device.device();
  const std::string deviceId = model ? model->id : std::string();
  control.did.set(QString::fromStdString(deviceId));
  control.isPlaying.set(true);
  control.showedTitle.set(QString::fromStdString(device.getName(channel)));
  control.channel.set(channel);
  (void)device.ensureZoom(channel);
  std::string channelId = deviceId;
  // For an NVR channel, cid names the channel's own camera while did stays the NVR. Without a
  // model for the channel, or for a single camera, both carry the device id.
  if (device.isNvr && channel >= 0 && channel < static_cast<int>(device.nvrList.size()) &&
      device.nvrList[static_cast<size_t>(channel)]) {
    channelId = device.nvrList[static_cast<size_t>(channel)]->id;
  }
  control.cid.set(QString::fromStdString(channelId));
  control.isNvr = device.isNvr;
  control.resolution.set(resolution_._liveCellResolutionLabel(device));
  // Called last, so the sound part receives a state that already has its device, channel and NVR
  // mark.
  sound_._syncInitialAudioControlState(control, device, channel);
  return control;
}

}  // namespace pages
