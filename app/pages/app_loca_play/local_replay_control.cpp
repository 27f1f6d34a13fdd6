// Stops, pause and speed of device-recording replays, the record button's state, and
// the engine's lookups: client handles (the session's, else a temporary one from the
// shared counter), listed entries, cells and notices.
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/card_command.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "shell/utils/app_local_utils.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/file_panel/file_panel_names.h"
#include "widgets/message_dialog/snack_messages.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::local_play {

// The state, device list and player are held by reference, so all three must outlive the engine.
// Only the ports are moved in and owned.
LocalReplayEngine::LocalReplayEngine(AppLocalPlayState& state, widgets::AppDeviceLogic& devices,
                                     player_binding::AppPlayerDesktop& player, LocalReplayPorts ports)
    : state_(state), devices_(devices), player_(player), ports_(std::move(ports)) {}

// Defined here and not in the header because the header only forward-declares engine::EventStream,
// and destroying the unique_ptr stream_ needs the complete type included above.
LocalReplayEngine::~LocalReplayEngine() = default;

// A service set in the tab's state wins over the one registered in the global locator. The choice
// is made anew on every call, so a changed syncService takes effect with the next lookup.
widgets::DeviceVideoSyncService& LocalReplayEngine::sync() const {
  if (state_.syncService) return *state_.syncService;
  return core::Locator::global().find<widgets::DeviceVideoSyncService>();
}

std::string LocalReplayEngine::normalizedName(const std::string& name) { return widgets::normalizeCacheFileName(name); }

// Follows truthiness rather than type: null, false, 0, empty text and an empty array or object
// give 0. Any other value gives 1, so the text "0" and the array [0] both count as set.
int LocalReplayEngine::headFlag(const nlohmann::json& recordHead) {
  if (recordHead.is_null()) return 0;
  if (recordHead.is_boolean()) return recordHead.get<bool>() ? 1 : 0;
  if (recordHead.is_number()) return recordHead.get<double>() != 0 ? 1 : 0;
  if (recordHead.is_string()) return recordHead.get<std::string>().empty() ? 0 : 1;
  return recordHead.empty() ? 0 : 1;
}

// The result may be null; the callers here take that as "not listed" and give up or fall back.
std::shared_ptr<model::DeviceInfo> LocalReplayEngine::listedEntry(const std::string& mainId) const {
  return stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(mainId);
}

// A positive session handle wins even when a temporary one is already kept, so the answer for one
// device can change once its session is up. With create false nothing is stored, which lets stops
// and pauses ask without using up a number.
int64_t LocalReplayEngine::clientHandle(const std::string& mainId, bool create) {
  const auto entry = listedEntry(mainId);
  if (entry && entry->device()) {
    if (const auto handle = entry->device()->clientPtr(); handle && *handle > 0) return *handle;
  }
  if (const int64_t* temporary = state_.deviceTempClientPtr.find(mainId)) return *temporary;
  if (!create) return 0;
  // The counter is raised before it is read, so from 7 this device gets 8. Keeping it under the
  // main id lets later calls and entryOfHandle find the same handle again.
  const int64_t taken = ++shell::AppLocalUtils::_tempClientPtr;
  state_.deviceTempClientPtr.put(mainId, taken);
  return taken;
}

// Only the title is translated here; the message must arrive translated. A set port replaces the
// default snack entirely, so one notice is never shown twice.
void LocalReplayEngine::notify(const char* titleKey, const QString& message, std::chrono::milliseconds duration) {
  if (ports_.notify) {
    ports_.notify(shell::trKey(titleKey), message, duration);
    return;
  }
  (void)core::Snack::show(message, shell::trKey(titleKey), duration);
}

void LocalReplayEngine::snack(const QString& message) {
  if (ports_.snack) {
    ports_.snack(message);
    return;
  }
  widgets::showGetSnackBar(message);
}

// An entry that holds a null pointer is replaced like a missing one, so the result is never null.
// The map and the caller share the object: a flag set on the result is also seen by whoever reads
// the map later.
std::shared_ptr<player_binding::VideoControlState> LocalReplayEngine::ensureControlState(const std::string& mainId) {
  if (const auto* held = state_.deviceControlStates.find(mainId); held && *held) return *held;
  auto fresh = std::make_shared<player_binding::VideoControlState>();
  state_.deviceControlStates.put(mainId, fresh);
  return fresh;
}

// The list is indexed by channel and padded with -1 by onPlayOk, so the first element is often no
// picture. For channel 2 showing texture 41 it is {-1, -1, 41}, and the answer is 41.
std::optional<int64_t> LocalReplayEngine::firstCellOf(const std::string& deviceId) const {
  if (const auto* cells = sync().deviceIdToVideoMapRplay.find(deviceId))
    for (int64_t texture : *cells)
      if (texture > 0) return texture;
  return std::nullopt;
}

// The id of the device passed in is always part of the result. Slot -1 on an NVR adds each channel
// that has an id; the set removes the duplicate of the channel passed in. If the NVR is no longer
// listed, only the one id remains.
std::set<std::string> LocalReplayEngine::_replayDeviceIdsForStop(const model::DeviceModel& device, int slot) const {
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(device);
  std::set<std::string> ids{info.deviceId};
  if (info.isNvr && slot == -1) {
    if (const auto desktop = devices_.getDModelById(info.mainId))
      for (const auto& channel : desktop->nvrList)
        if (channel && !channel->nvrId.empty()) ids.insert(channel->nvrId);
  }
  return ids;
}

// For a whole NVR the entries are matched by resolving each key to its main device, not by walking
// nvrList, so a name is also removed when its channel is no longer in that list.
void LocalReplayEngine::_clearCurrentPlayingFileName(const widgets::NvrCompatibleInfo& info, bool wholeNvr) {
  if (!wholeNvr) {
    state_.currentPlayingFileName.erase(info.deviceId);
    return;
  }
  std::erase_if(state_.currentPlayingFileName,
                [&](const auto& entry) { return devices_.getNvrCompatibleInfoById(entry.first).mainId == info.mainId; });
}

// The order is: drop the control states, pause the player, tell the device, free the slots, quit
// the player, forget the names. A device that is not listed gets only the first step.
QCoro::Task<void> LocalReplayEngine::stopRecordPlay(std::shared_ptr<model::DeviceModel> device, int pindex) {
  // The engine can be destroyed while any await below is pending. The guard is checked after each
  // one, before members are touched again.
  auto self = core::guard(this);
  if (!device) co_return;
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(*device);
  const std::set<std::string> ids = _replayDeviceIdsForStop(*device, pindex);
  sync().discardReplayControlStateForSourceSwitch(kRecordMode, std::vector<std::string>(ids.begin(), ids.end()));
  const auto entry = listedEntry(info.mainId);
  if (!entry) co_return;
  const int64_t handle = clientHandle(info.mainId, false);
  // A failed pause is only logged and the stop goes on. Without a handle the player has nothing to
  // pause or quit, but the device is still told to stop further down.
  if (handle > 0) {
    auto pausing = player_.setPause(handle, kRecordMode, true, pindex);
    const player_binding::PlayerReply paused = co_await std::move(pausing);
    CORE_GUARD_OR_RETURN(self);
    if (!paused.ok())
      KQLog::file("停止本地回放前暂停播放器失败: device=" + info.deviceId + ", pindex=" + std::to_string(pindex) +
                      ", err=" + paused.errorCode + " " + paused.errorMessage,
                  kLogTag);
  }
  // The shared pointer stays in the coroutine over the await because card is a plain pointer
  // obtained from the camera.
  const std::shared_ptr<device::CameraDevice> camera = entry->device();
  device::CardCommand* card = camera ? camera->layer<device::CardCommand>() : nullptr;
  bool stopped = false;
  if (card) {
    auto stopping = info.isNvr ? card->stopDownNVR(pindex) : card->stopRecordFile();
    stopped = co_await std::move(stopping);
    CORE_GUARD_OR_RETURN(self);
  }
  // The player gets the slot itself unless the NVR confirmed the stop of a single slot; then it
  // gets the packed slot word read after that slot was cleared. A stop of the whole NVR keeps -1
  // either way.
  int64_t quitValue = pindex;
  const auto desktop = devices_.getDModelById(info.mainId);
  // Slot bookkeeping is cleared only after the NVR confirmed the stop, and before the quit, since
  // the quit value is read from it. The bound of 3 admits slots 0 to 3 as well as -1.
  if (stopped && info.isNvr && pindex <= 3 && desktop) {
    if (pindex == -1) {
      _clearAllNvrReplayState(*desktop);
    } else {
      _clearNvrReplayState(*desktop, info, pindex);
      quitValue = desktop->pindexs.data();
    }
  }
  if (handle <= 0) co_return;
  auto quitting = player_.quitRecordPlay(handle, quitValue);
  const player_binding::PlayerReply quit = co_await std::move(quitting);
  CORE_GUARD_OR_RETURN(self);
  // When the player does not confirm, the playing names, download names, cached files and control
  // state all stay as they were.
  if (!player_binding::isTrue(quit)) co_return;
  const bool wholeNvr = info.isNvr && pindex == -1;
  _clearCurrentPlayingFileName(info, wholeNvr);
  // The device sends the files no more: a later start of one must ask for it again.
  for (const std::string& id : ids) state_.currentDownloadFileName.erase(id);
  // The map is keyed by channel id, so a stop of the whole NVR has to find every key that resolves
  // to this main device, not just the channel passed in.
  if (wholeNvr) {
    std::erase_if(_playbackCacheFileByDevice,
                  [&](const auto& held) { return devices_.getNvrCompatibleInfoById(held.first).mainId == info.mainId; });
  } else {
    _playbackCacheFileByDevice.erase(info.deviceId);
  }
  // Looked up again instead of reusing desktop, because the device list may have changed during
  // the quit.
  const auto after = devices_.getDModelById(info.mainId);
  if (info.isNvr && pindex != -1 && after && after->replayPlayMaskNvr.value() != 0) {
    // Other channels still replay: the NVR's shared control state stays.
    state_.deviceControlStates.update([](auto&) {});
    co_return;
  }
  // A new object replaces the old one rather than being reset in place, so code still holding the
  // old pointer no longer affects the device's state.
  state_.deviceControlStates.put(info.mainId, std::make_shared<player_binding::VideoControlState>());
}

// Unlike stopRecordPlay this neither pauses nor sends the device a command: it only quits the
// player's replay, with the channel passed on unchanged. The download name and the NVR's slot
// bookkeeping are therefore left alone.
QCoro::Task<void> LocalReplayEngine::stopRecordFilePlay(std::shared_ptr<model::DeviceModel> device, int channel) {
  auto self = core::guard(this);
  if (!device) co_return;
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(*device);
  const std::set<std::string> ids = _replayDeviceIdsForStop(*device, channel);
  sync().discardReplayControlStateForSourceSwitch(kRecordMode, std::vector<std::string>(ids.begin(), ids.end()));
  if (!listedEntry(info.mainId)) co_return;
  const int64_t handle = clientHandle(info.mainId, false);
  if (handle <= 0) co_return;
  auto quitting = player_.quitRecordPlay(handle, channel);
  const player_binding::PlayerReply quit = co_await std::move(quitting);
  CORE_GUARD_OR_RETURN(self);
  if (!player_binding::isTrue(quit)) co_return;
  _clearCurrentPlayingFileName(info, info.isNvr && channel == -1);
  _playbackCacheFileByDevice.erase(info.deviceId);
  state_.deviceControlStates.put(info.mainId, std::make_shared<player_binding::VideoControlState>());
}

namespace local_replay_control_detail {
// The NVR's speed code of a speed: its whole part from 1 on, else 0.
int speedCode(std::optional<double> speed) {
  // A missing speed counts as normal speed and gives 1. The fraction is cut, so 1.5 gives 1 and
  // 2.0 gives 2, while 0.5 gives 0.
  const double value = speed.value_or(1.0);
  return value >= 1 ? static_cast<int>(value) : 0;
}
}  // namespace local_replay_control_detail

// Returns true once the player accepted the change. The id is taken by value because the coroutine
// goes on using it after its caller's string may be gone.
QCoro::Task<bool> LocalReplayEngine::switchPause(std::string deviceId, bool pause, int slot) {
  auto self = core::guard(this);
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfoById(deviceId);
  // An NVR channel id carries its own channel number, which overrides the slot passed in; callers
  // may pass -1 for it.
  if (info.isNvr && info.nvrIndex) slot = *info.nvrIndex;
  const auto entry = listedEntry(info.mainId);
  if (!entry) co_return false;
  const int64_t handle = clientHandle(info.mainId, false);
  if (handle <= 0) co_return false;
  if (info.isNvr && info.nvrIndex) {
    const auto desktop = devices_.getDModelById(info.mainId);
    if (!desktop) {
      KQLog::file("nvr pause: the NVR is no longer listed: " + info.mainId, kLogTag);
      co_return false;
    }
    const int channel = *info.nvrIndex;
    // The NVR and the player are addressed by slot, not by channel. With channel 5 replaying in
    // slot 1 this gives 1; a negative result means the channel holds no slot.
    const int nvrSlot = desktop->pindexs.findInt8ValueIndexAtFirst(channel);
    const auto cell = firstCellOf(deviceId);
    // Both the cell and its control state must exist before any command goes out, since the NVR's
    // command also carries the speed kept in that state.
    if (!cell) {
      KQLog::debug("nvr pause 未找到对应pindex 或 纹理textureId=-1 chal=" + std::to_string(channel));
      co_return false;
    }
    const auto control = sync().getVideoControlState(kRecordMode, *cell);
    if (!control) {
      KQLog::debug("nvr pause 未找到对应状态 chal=" + std::to_string(channel));
      co_return false;
    }
    if (nvrSlot >= 0) {
      const int code = local_replay_control_detail::speedCode(control->playSpeed.value());
      const std::shared_ptr<device::CameraDevice> camera = entry->device();
      device::CardCommand* card = camera ? camera->layer<device::CardCommand>() : nullptr;
      // Pausing stops the player first and the NVR second; resuming below goes the other way
      // round. So the player stands still whenever the NVR's command is under way, and a player
      // that refuses to pause leaves the NVR untouched.
      if (pause) {
        auto pausing = player_.setPause(handle, kRecordMode, true, nvrSlot);
        const auto paused = co_await std::move(pausing);
        CORE_GUARD_OR_RETURN(self, false);
        if (!player_binding::isTrue(paused)) co_return false;
        updatePauseState(deviceId, false);
      }
      // The NVR's answer is not looked at: the result depends on the player alone. Without a card
      // layer only the player is switched.
      if (card) {
        auto controlling = card->nvrPlayCtrl(pause ? 1 : 0, code, nvrSlot);
        (void)co_await std::move(controlling);
        CORE_GUARD_OR_RETURN(self, false);
      }
      if (!pause) {
        auto resuming = player_.setPause(handle, kRecordMode, false, nvrSlot);
        const auto resumed = co_await std::move(resuming);
        CORE_GUARD_OR_RETURN(self, false);
        if (!player_binding::isTrue(resumed)) co_return false;
        updatePauseState(deviceId, true);
      }
      co_return true;
    }
  }
  // Reached by cameras and by an NVR channel that holds no slot, for which slot is the channel
  // number set above. The cells' playing flag is not touched here; it follows the player's
  // "LocalPauseState" event.
  auto pausing = player_.setPause(handle, kRecordMode, pause, slot);
  const auto paused = co_await std::move(pausing);
  CORE_GUARD_OR_RETURN(self, false);
  co_return player_binding::isTrue(paused);
}

// Writes only isPlaying, for every live cell of the device. The ids are copied first, so the loop
// does not depend on the map entry staying in place while the service is updated.
void LocalReplayEngine::updatePauseState(const std::string& deviceId, bool playing) {
  auto& sync = this->sync();
  const auto* cells = sync.deviceIdToVideoMapRplay.find(deviceId);
  if (!cells) return;
  const std::vector<int64_t> shown = *cells;
  widgets::VideoControlStates::ControlUpdate update;
  update.isPlaying = playing;
  for (int64_t texture : shown)
    if (texture > 0) sync.updateVideoControlState(sync.activePlayType(), texture, update);
}

// Sends one switch per live cell, with play inverted into switchPause's pause argument. The list
// is copied because texture events can alter or erase the map entry during the awaits. Channels
// padded with -1 are skipped, so {-1, -1, 41} leads to a single call.
QCoro::Task<void> LocalReplayEngine::switchPauseSingleDevice(std::string deviceId, bool play) {
  auto self = core::guard(this);
  const auto* cells = sync().deviceIdToVideoMapRplay.find(deviceId);
  if (!cells) co_return;
  const std::vector<int64_t> shown = *cells;
  for (int64_t texture : shown) {
    if (texture <= 0) continue;
    auto switching = switchPause(deviceId, !play, -1);
    (void)co_await std::move(switching);
    CORE_GUARD_OR_RETURN(self);
  }
}

// A camera's speed is changed in the player, an NVR channel's by a command to the NVR. The id is
// copied out of the map below because the pointer may dangle after an await.
QCoro::Task<void> LocalReplayEngine::setReplaySpeed(int64_t textureId, double speed) {
  auto self = core::guard(this);
  const std::string* shown = sync().videoToDeviceMap.find(textureId);
  if (!shown || shown->empty()) co_return;
  const std::string deviceId = *shown;
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfoById(deviceId);
  const int channel = info.nvrIndex.value_or(0);
  const auto entry = listedEntry(info.mainId);
  if (!entry) co_return;
  const int64_t handle = clientHandle(info.mainId, false);
  if (handle <= 0) co_return;
  if (info.isNvr) {
    if (const auto control = sync().getVideoControlState(kRecordMode, textureId)) {
      const auto desktop = devices_.getDModelById(info.mainId);
      const int slot = desktop ? desktop->pindexs.findInt8ValueIndexAtFirst(channel) : -1;
      if (slot < 0) {
        KQLog::debug("nvr setSpeed 未找到对应pindex chal=" + std::to_string(channel));
        co_return;
      }
      const std::shared_ptr<device::CameraDevice> camera = entry->device();
      if (auto* card = camera ? camera->layer<device::CardCommand>() : nullptr) {
        // The command sets pause and speed together, so the current pause state is sent along: 0
        // while playing, 1 while paused. Otherwise a speed change would resume a paused replay.
        auto controlling = card->nvrPlayCtrl(control->isPlaying.value() ? 0 : 1, local_replay_control_detail::speedCode(speed), slot);
        (void)co_await std::move(controlling);
        CORE_GUARD_OR_RETURN(self);
      }
    }
  } else {
    auto setting = player_.setReplaySpeed(handle, kRecordMode, speed);
    (void)co_await std::move(setting);
    CORE_GUARD_OR_RETURN(self);
  }
  // Read after the awaits, since cells may have come or gone meanwhile. If none is left, the new
  // speed is not recorded.
  const auto* cells = sync().deviceIdToVideoMapRplay.find(deviceId);
  if (!cells) co_return;
  const std::vector<int64_t> textures = *cells;
  state_.currentPlaySpeed.set(speed);
  auto& sync = this->sync();
  const int type = sync.activePlayType();
  // currentPlaySpeed has been set by now, so it changes for every play type; only the per-cell
  // states are limited to these two.
  if (type != 1 && type != 2) co_return;
  widgets::VideoControlStates::ControlUpdate update;
  update.playbackSpeed = speed;
  for (int64_t texture : textures) sync.updateVideoControlState(type, texture, update);
}

// Creates the cell's control state when it is missing, so the recording flag can be set before
// anything else has touched the cell. The put stores the same pointer again even when it was
// already held, so the change also passes through the map itself.
void LocalReplayEngine::toggleRecordingM(int64_t textureId, bool recording) {
  auto& states = sync().replayVideoControlStates;
  std::shared_ptr<player_binding::VideoControlState> control;
  if (const auto* held = states.find(textureId); held && *held) control = *held;
  if (!control) control = std::make_shared<player_binding::VideoControlState>();
  control->isRecording.set(recording);
  states.put(textureId, control);
}

}  // namespace pages::local_play
