/*
 * Switches recorded sound on and off, sets its volume, and keeps the marks of video cells and main
 * devices in step with the player. A call starts from a cell, a replay device id or a device model
 * and is resolved to a client handle, a channel and the cells that show it; the request then goes
 * to the player through the ports. Marks live in two places: per main device in
 * state_.deviceControlStates and per cell in controls_. An NVR's channels share one device mark,
 * so what holds for a single channel is read from its cells. Coroutines that use members after an
 * await check a guard first.
 */
#include "pages/app_loca_play/local_replay_audio.h"

#include <algorithm>
#include <set>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/common/replay_ai_sound.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/nvr_compatible_info.h"
#include "widgets/file_panel/file_panel_names.h"
#include "widgets/services/video_cell_maps.h"
#include "widgets/services/video_control_states.h"

namespace pages::local_play {
namespace local_replay_audio {

// Types 14 and 15 are silent whatever their frame interval, type 13 depends on it, and any other
// type counts as carrying sound.
constexpr int kAovRecord = 13;
constexpr int kTimeLapseRecord = 14;
constexpr int kTimeLapseAlarmRecord = 15;
// Compared for equality, not as a limit: a type 13 recording with an interval of 119 or 121 counts
// as silent.
constexpr int64_t kAovSoundFrameInterval = 120;

// Whether a recording carries sound, by its type and its time line's frame interval.
bool recordCarriesSound(const model::RecordFileModel& record) {
  // The time line's type wins over the record's own. Without a time line the interval is unknown,
  // so a type 13 record is then taken as silent.
  const auto& timeline = record.timeLine;
  const int64_t type = timeline ? timeline->recordAlarm : record.recordAlarm;
  if (type == kAovRecord) return timeline && timeline->frameInterval == kAovSoundFrameInterval;
  return type != kTimeLapseRecord && type != kTimeLapseAlarmRecord;
}

// Drops ids of 0 or below and repeats, keeping the order of first sight: {7, 0, 7, 3} becomes {7,
// 3}.
std::vector<int64_t> shownCells(const std::vector<int64_t>& cells) {
  std::vector<int64_t> shown;
  std::set<int64_t> seen;
  for (int64_t cell : cells)
    if (cell > 0 && seen.insert(cell).second) shown.push_back(cell);
  return shown;
}

// The player's calls as coroutines of their own: a coroutine lambda would read its
// captures from a closure that may be gone when the answer comes.
QCoro::Task<bool> switchRecordAudio(player_binding::AppPlayerDesktop& player, int64_t handle, bool on, int channel) {
  auto switching = player.switchAudio(handle, kRecordAudioMode, on, channel);
  co_return player_binding::isTrue(co_await std::move(switching));
}

QCoro::Task<bool> setRecordAudioVolume(player_binding::AppPlayerDesktop& player, int64_t handle, int volume,
                                       int channel) {
  auto setting = player.setAudioVolume(handle, kRecordAudioMode, volume, channel);
  co_return player_binding::isTrue(co_await std::move(setting));
}

}  // namespace local_replay_audio

using namespace local_replay_audio;

nlohmann::ordered_json localReplayDeviceBlock(const widgets::NvrCompatibleInfo& device) {
  nlohmann::ordered_json block = nlohmann::ordered_json::object();
  block["deviceId"] = device.deviceId;
  block["deviceName"] = device.deviceName;
  block["isNvr"] = device.isNvr;
  // An NVR entry without an index keeps "isNvr" true but gets no "channel" key.
  if (device.isNvr && device.nvrIndex) block["channel"] = *device.nvrIndex;
  return block;
}

// The lambdas hold the device list and the player by reference, so both must outlive the returned
// ports and any object they are moved into.
LocalAudioPorts LocalAudioPorts::fromServices(widgets::AppDeviceLogic& devices,
                                              player_binding::AppPlayerDesktop& player,
                                              std::function<bool(const widgets::NvrCompatibleInfo&)> isReplayPlaying) {
  LocalAudioPorts ports;
  ports.desktopOf = [&devices](const std::string& id) { return devices.getDModelById(id); };
  ports.entryOf = [](const std::string& mainId) {
    Entry entry;
    const auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(mainId);
    entry.listed = info != nullptr;
    const auto session = info ? info->device() : nullptr;
    // A device without a session stays listed with an empty handle. clientHandleOf needs that
    // difference: a listed device may still use the temporary handle, an unlisted one may not.
    if (const auto handle = session ? session->clientPtr() : std::nullopt) entry.sessionHandle = *handle;
    return entry;
  };
  ports.switchAudio = [&player](int64_t handle, bool on, int channel) {
    return switchRecordAudio(player, handle, on, channel);
  };
  ports.setAudioVolume = [&player](int64_t handle, int volume, int channel) {
    return setRecordAudioVolume(player, handle, volume, channel);
  };
  ports.storedVolume = [&player](int64_t handle) { return player.getAudioVolume(handle, kRecordAudioMode); };
  ports.askCloseOthers = [] { return cloud_play::questionDialogSwitchAudio(); };
  ports.isReplayPlaying = std::move(isReplayPlaying);
  return ports;
}

// State, cell maps and control states are held by reference and must outlive this object; the
// ports are owned.
LocalReplayAudio::LocalReplayAudio(AppLocalPlayState& state, widgets::VideoCellMaps& cells,
                                   widgets::VideoControlStates& controls, LocalAudioPorts ports, QObject* parent)
    : QObject(parent), state_(state), cells_(cells), controls_(controls), ports_(std::move(ports)) {}

// ---- lookups ----

std::optional<int64_t> LocalReplayAudio::clientHandleOf(const std::string& mainId) const {
  // An unlisted device gets no handle, even if a temporary one is stored for it. For a listed one
  // the session's handle comes first, and 0 or below counts as none: session 0 with temporary 42
  // gives 42. Each handle returned is therefore above 0, as ReplayAudioTarget expects.
  const LocalAudioPorts::Entry entry = ports_.entryOf ? ports_.entryOf(mainId) : LocalAudioPorts::Entry{};
  if (!entry.listed) return std::nullopt;
  if (entry.sessionHandle && *entry.sessionHandle > 0) return entry.sessionHandle;
  // A device that plays a cached copy without a session of its own plays through the
  // tab's temporary handle.
  if (const int64_t* temp = state_.deviceTempClientPtr.find(mainId); temp && *temp > 0) return *temp;
  return std::nullopt;
}

// Tells "no row for this id" (nullopt) from "a row without cells" (empty vector). The result is a
// copy, so a caller can keep it across an await while the map changes.
std::optional<std::vector<int64_t>> LocalReplayAudio::replayCellsOf(const std::string& replayDeviceId) const {
  const auto* cells = cells_.deviceIdToVideoMapRplay.find(replayDeviceId);
  if (!cells) return std::nullopt;
  return *cells;
}

// Creates and stores a state when the id has none or a null one, so the result is not null and
// callers dereference it directly. Pure lookups use find instead, to avoid adding entries.
std::shared_ptr<player_binding::VideoControlState> LocalReplayAudio::controlStateOf(const std::string& controlStateId) {
  if (const auto* found = state_.deviceControlStates.find(controlStateId); found && *found) return *found;
  auto made = std::make_shared<player_binding::VideoControlState>();
  state_.deviceControlStates.update([&](auto& map) { map[controlStateId] = made; });
  return made;
}

// May be null for a cell that has no state yet, so callers check it or choose a default.
std::shared_ptr<player_binding::VideoControlState> LocalReplayAudio::cellState(int64_t textureId) const {
  return controls_.getVideoControlState(kRecordAudioMode, textureId);
}

bool LocalReplayAudio::cellButtonEnabled(int64_t textureId) const {
  const auto cell = cellState(textureId);
  // A cell without a state counts as enabled, so marking it silent does not also disable its
  // button.
  return !cell || cell->isListeningEnable.value();
}

// Marks one cell without touching its volume. Callers that want the button left as it was pass
// cellButtonEnabled for the cell; see markClosed below for what an empty value leads to.
void LocalReplayAudio::syncCell(int64_t textureId, bool listening, std::optional<bool> enabled) {
  widgets::VideoControlStates::SoundSync sound;
  sound.isListening = listening;
  sound.enabledCtlWidget = enabled;
  controls_.syncControlStateForVideoType(kRecordAudioMode, textureId, sound);
}

// Finds the record by name, with both sides normalized so that differences in the cached file name
// do not hide a match. The first match wins. Null means nothing is playing, the name is empty, no
// records are held for the device, or none matches.
std::shared_ptr<model::RecordFileModel> LocalReplayAudio::_currentReplayRecordForDeviceId(
    const std::string& replayDeviceId) const {
  const auto playing = state_.currentPlayingFileName.find(replayDeviceId);
  if (playing == state_.currentPlayingFileName.end()) return nullptr;
  const std::string name = widgets::normalizeCacheFileName(playing->second);
  if (name.empty()) return nullptr;
  const auto* records = state_.recordings.find(replayDeviceId);
  if (!records) return nullptr;
  for (const auto& record : *records)
    if (record && widgets::normalizeCacheFileName(record->recordName) == name) return record;
  return nullptr;
}

bool LocalReplayAudio::_isReplayAudioSupportedForDeviceId(const std::string& replayDeviceId) const {
  const auto record = _currentReplayRecordForDeviceId(replayDeviceId);
  // An unknown record counts as supported, so the button is not disabled merely because the
  // recording cannot be found in the list.
  return !record || recordCarriesSound(*record);
}

std::optional<ReplayAudioTarget> LocalReplayAudio::targetOf(const std::string& mainId, int channel,
                                                            const std::string& replayDeviceId,
                                                            std::vector<int64_t> textureIds) const {
  // Without a handle no player call can be made, so there is no target at all, even if cells are
  // showing the device.
  const auto handle = clientHandleOf(mainId);
  if (!handle) return std::nullopt;
  return ReplayAudioTarget{*handle, channel, replayDeviceId, mainId, std::move(textureIds)};
}

std::optional<ReplayAudioTarget> LocalReplayAudio::_resolveReplayAudioTargetForDeviceId(
    const std::string& replayDeviceId, const TextureIds& textureIds) const {
  // The main id becomes the control state id, which makes the channels of one NVR share a state.
  // The channel is -1 for a camera and also for a channel id whose index is not known. A given
  // cell list is used as it is, even when empty; the map is read only if none was given.
  const widgets::ChannelIdParts parts = widgets::splitChannelId(replayDeviceId);
  return targetOf(parts.mainId, parts.isChannel ? parts.channel.value_or(-1) : -1, replayDeviceId,
                  textureIds ? *textureIds : replayCellsOf(replayDeviceId).value_or(std::vector<int64_t>{}));
}

std::optional<ReplayAudioTarget> LocalReplayAudio::_resolveReplayAudioTarget(int64_t textureId) const {
  const std::string* device = cells_.videoToDeviceMap.find(textureId);
  if (!device) return std::nullopt;
  // Takes all cells of the device, not just the one asked about, so a volume set from one cell is
  // marked on the others too. The cell itself stands in when the device has no row.
  return _resolveReplayAudioTargetForDeviceId(*device, replayCellsOf(*device).value_or(std::vector<int64_t>{textureId}));
}

std::optional<ReplayAudioTarget> LocalReplayAudio::_resolveLocalReplayAudioTargetForDevice(
    const model::DeviceModel& device) const {
  // The model already tells the NVR channel, so the id is not split here. Unlike in the two
  // resolvers above, the cells are filtered to positive ids without repeats.
  const widgets::NvrCompatibleInfo info = widgets::nvrCompatibleInfoOf(device);
  return targetOf(info.mainId, info.isNvr ? info.nvrIndex.value_or(-1) : -1, info.deviceId,
                  shownCells(replayCellsOf(info.deviceId).value_or(std::vector<int64_t>{})));
}

std::vector<std::shared_ptr<player_binding::VideoControlState>> LocalReplayAudio::_replayTextureStatesForControlState(
    const std::string& controlStateId) const {
  std::vector<std::shared_ptr<player_binding::VideoControlState>> states;
  // Walks the whole map because it is keyed by replay device, while a control state can cover
  // several of them. Devices without a usable handle resolve to no target and drop out. Null
  // states are skipped, so the two checks below can dereference each one.
  for (const auto& [deviceId, cells] : cells_.deviceIdToVideoMapRplay.value()) {
    const auto target = _resolveReplayAudioTargetForDeviceId(deviceId, cells);
    if (!target || target->controlStateId != controlStateId) continue;
    for (int64_t cell : target->textureIds)
      if (auto found = cell > 0 ? cellState(cell) : nullptr) states.push_back(std::move(found));
  }
  return states;
}

bool LocalReplayAudio::_hasReplayTextureAudioEnabledForControlState(const std::string& controlStateId) const {
  const auto states = _replayTextureStatesForControlState(controlStateId);
  // False when no cell state is found for the device; the caller then relies on its own
  // availability value.
  return std::any_of(states.begin(), states.end(), [](const auto& cell) { return cell->isListeningEnable.value(); });
}

bool LocalReplayAudio::_hasReplayTextureListeningForControlState(const std::string& controlStateId) const {
  const auto states = _replayTextureStatesForControlState(controlStateId);
  return std::any_of(states.begin(), states.end(), [](const auto& cell) { return cell->isListening.value(); });
}

void LocalReplayAudio::_hideReplayAudioVolumeOverlay(player_binding::VideoControlState& control) {
  // The timer is cancelled first so that it cannot fire for an overlay that is going away.
  // deleteLater leaves the deletion to the event loop, which lets a handler of the overlay that is
  // still running finish; the reference is cleared at once.
  control.audioVolumeCloseTimer.cancel();
  control.audioVolumeCloseTimer = core::TimerHandle();
  if (QObject* entry = control.audioVolumeOverlayEntry.data()) entry->deleteLater();
  control.audioVolumeOverlayEntry.clear();
}

std::vector<int64_t> LocalReplayAudio::getAllTextureIdsByMainNvrId(const std::string& id) const {
  const auto desktop = ports_.desktopOf ? ports_.desktopOf(id) : nullptr;
  // A camera gives an empty list. A channel's id works as well as the NVR's, since the lookup
  // returns the NVR's entry for both.
  if (!desktop || !desktop->isNvr) return {};
  std::vector<int64_t> all;
  for (const auto& channel : desktop->nvrList) {
    if (!channel) continue;
    const auto cells = replayCellsOf(channel->nvrId);
    if (cells) all.insert(all.end(), cells->begin(), cells->end());
  }
  return all;
}

void LocalReplayAudio::changedNvrOtherChildChannelAudioState(const std::string& channelId) {
  // The channel's own cells are silenced too, so a caller that switches this channel on must mark
  // its cells after this call, not before.
  for (int64_t cell : getAllTextureIdsByMainNvrId(channelId)) syncCell(cell, false, cellButtonEnabled(cell));
}

// ---- availability ----

QCoro::Task<void> LocalReplayAudio::_applyReplayAudioAvailabilityForDeviceId(std::string replayDeviceId,
                                                                             TextureIds textureIds) {
  auto self = core::guard(this);
  // The target may be missing when the device has no handle. The cells are still looked up and
  // their buttons updated below; just the player call and the device mark depend on it.
  const auto target = _resolveReplayAudioTargetForDeviceId(replayDeviceId, textureIds);
  const bool available = _isReplayAudioSupportedForDeviceId(replayDeviceId);
  std::vector<int64_t> cells;
  // An empty list counts as not given here, so the search goes on to the target's cells and then
  // to the map.
  if (textureIds && !textureIds->empty())
    cells = *textureIds;
  else if (target && !target->textureIds.empty())
    cells = target->textureIds;
  else
    cells = replayCellsOf(replayDeviceId).value_or(std::vector<int64_t>{});
  cells = shownCells(cells);

  bool anyWasListening = false;
  for (int64_t cell : cells) {
    auto control = cellState(cell);
    if (!control) control = std::make_shared<player_binding::VideoControlState>();
    // Read before the mark is cleared below; the other way round, the check that decides whether
    // to switch the player off would find each cell silent.
    anyWasListening = anyWasListening || control->isListening.value();
    control->isListeningEnable.set(available);
    if (!available) {
      control->isListening.set(false);
      _hideReplayAudioVolumeOverlay(*control);
    }
    // Puts back a state made just above as well as an existing one, so a cell without a state does
    // not lose the new button setting.
    controls_.replayVideoControlStates.put(cell, control);
  }
  // One refresh after the loop covers all the cells changed in it.
  if (!cells.empty()) controls_._refreshControlStates(kRecordAudioMode);
  if (!target) co_return;

  auto control = controlStateOf(target->controlStateId);
  // A channel's own mark stands for the whole NVR; its cells tell for the channel.
  const bool ownListening = target->channel >= 0 && !cells.empty() ? false : control->isListening.value();
  // Sound is switched off here if need be but not on: a recording that carries sound just gets its
  // button back.
  if (!available && (anyWasListening || ownListening)) {
    auto switching = ports_.switchAudio(target->clientPtr, false, target->channel);
    (void)co_await std::move(switching);
    CORE_GUARD_OR_RETURN(self);
    // Worked out again from the cells of the whole NVR, so the shared mark stays on while another
    // channel is still listening.
    control->isListening.set(_hasReplayTextureListeningForControlState(target->controlStateId));
  }
  // The shared button stays enabled as long as one cell of the NVR is enabled, even if this
  // channel's recording is silent.
  control->isListeningEnable.set(available || _hasReplayTextureAudioEnabledForControlState(target->controlStateId));
  if (!control->isListeningEnable.value()) _hideReplayAudioVolumeOverlay(*control);
  // The changes above were made inside the shared control object, not in the map. The empty update
  // changes no entry; it tells the map that its content was touched.
  state_.deviceControlStates.update([](auto&) {});
}

// ---- the listen button ----

QCoro::Task<void> LocalReplayAudio::toggleAudioListen(int64_t textureId, bool on) {
  auto self = core::guard(this);
  const std::string* shown = cells_.videoToDeviceMap.find(textureId);
  if (!shown) co_return;
  // Copied, because the pointer leads into the map, which can change during the awaits below.
  const std::string deviceId = *shown;
  // Only switching on is refused for a silent recording; switching off goes on to the player. The
  // refusal passes this one cell, so its button is disabled and its sound mark cleared.
  if (on && !_isReplayAudioSupportedForDeviceId(deviceId)) {
    auto applying = _applyReplayAudioAvailabilityForDeviceId(deviceId, std::vector<int64_t>{textureId});
    co_await std::move(applying);
    co_return;
  }
  const auto desktop = ports_.desktopOf ? ports_.desktopOf(deviceId) : nullptr;
  if (!desktop) co_return;
  const bool isChannel = desktop->isNvr;
  // The index comes from the id that was shown in the cell, while the handle and the device mark
  // come from the main device.
  const int channel = isChannel ? widgets::splitChannelId(deviceId).channel.value_or(-1) : -1;
  const std::string mainId = desktop->ownDevice().id;
  const auto handle = clientHandleOf(mainId);
  if (!handle) co_return;

  auto switching = ports_.switchAudio(*handle, on, channel);
  const bool switched = co_await std::move(switching);
  CORE_GUARD_OR_RETURN(self);
  // Read after the player's answer, since the layout may have changed meanwhile. A refused switch,
  // or a device no longer shown, leaves the marks as they were.
  const auto cells = replayCellsOf(deviceId);
  if (!switched || !cells || cells->empty()) co_return;

  if (on) {
    // The NVR counts as one device: its other channels are not "other devices".
    std::vector<std::string> listening;
    // The ids are collected before the question is asked, because the map can change while the
    // dialog is open.
    for (const auto& [id, control] : state_.deviceControlStates.value())
      if (id != mainId && control && control->isListening.value()) listening.push_back(id);
    // Silences all cells of the NVR, including this channel's; the last loop of the method then
    // marks this channel's cells as listening. The order must stay.
    if (isChannel) changedNvrOtherChildChannelAudioState(deviceId);
    if (!listening.empty()) {
      // The remembered answer has three states: true closes the others, false leaves them on, both
      // without asking, and an empty one asks. A question that ends without an answer leaves the
      // others on.
      bool closeOthers = state_.awaysCloseOtherAudioWhenOpenAudio.value_or(false);
      if (!state_.awaysCloseOtherAudioWhenOpenAudio) {
        auto asking = questionDialogSwitchAudio();
        closeOthers = (co_await std::move(asking)).value_or(false);
        CORE_GUARD_OR_RETURN(self);
      }
      // Every close starts now; none is waited for.
      if (closeOthers)
        for (const auto& id : listening) core::launch(closeListening(id), "record replay sound close");
    }
  }
  controlStateOf(mainId)->isListening.set(on);
  state_.deviceControlStates.update([](auto&) {});
  for (int64_t cell : *cells) syncCell(cell, on, cellButtonEnabled(cell));
}

// Takes the id by value, since it is launched without being awaited and the caller's list can be
// gone before it ends.
QCoro::Task<void> LocalReplayAudio::closeListening(std::string mainId) {
  auto self = core::guard(this);
  const auto handle = clientHandleOf(mainId);
  if (!handle) co_return;
  // Channel -1 addresses the main device as a whole, for an NVR as for a camera.
  auto switching = ports_.switchAudio(*handle, false, -1);
  const bool closed = co_await std::move(switching);
  CORE_GUARD_OR_RETURN(self);
  // If the player refuses, the marks stay on, matching a sound that was not closed.
  if (!closed) co_return;
  controlStateOf(mainId)->isListening.set(false);
  const auto desktop = ports_.desktopOf ? ports_.desktopOf(mainId) : nullptr;
  // Replay cells of an NVR are filed under its channels' ids, so they are gathered channel by
  // channel; a camera has its own row.
  const std::vector<int64_t> cells = desktop && desktop->isNvr ? getAllTextureIdsByMainNvrId(mainId)
                                                           : replayCellsOf(mainId).value_or(std::vector<int64_t>{});
  for (int64_t cell : cells) syncCell(cell, false, cellButtonEnabled(cell));
}

QCoro::Task<std::optional<bool>> LocalReplayAudio::questionDialogSwitchAudio() {
  auto self = core::guard(this);
  if (!ports_.askCloseOthers) co_return std::nullopt;
  auto asking = ports_.askCloseOthers();
  const cloud_play::AudioSwitchAnswer answer = co_await std::move(asking);
  // If the tab is gone the answer is still returned, but state_ is not touched.
  CORE_GUARD_OR_RETURN(self, answer.closeOthers);
  // A remembered "no" is stored as well as a "yes", so either one stops later questions.
  if (answer.remembered) state_.awaysCloseOtherAudioWhenOpenAudio = *answer.remembered;
  co_return answer.closeOthers;
}

// ---- volume ----

QCoro::Task<bool> LocalReplayAudio::setAudioVolume(int64_t textureId, int volume) {
  auto self = core::guard(this);
  const auto target = _resolveReplayAudioTarget(textureId);
  if (!target) co_return false;
  // A silent recording takes no volume: its buttons are brought in line and the call reports false
  // without sending the volume to the player.
  if (!_isReplayAudioSupportedForDeviceId(target->replayDeviceId)) {
    auto applying = _applyReplayAudioAvailabilityForDeviceId(target->replayDeviceId, target->textureIds);
    co_await std::move(applying);
    co_return false;
  }
  // A volume of 200 is sent as 150 and -5 as 0. The marks below take the limited value, not the
  // one asked for.
  const int clamped = std::clamp(volume, 0, kMaxVolume);
  auto setting = ports_.setAudioVolume(target->clientPtr, clamped, target->channel);
  const bool set = co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self, false);
  // Marks change only once the player has accepted the volume. The first is the main device's and
  // so is shared by an NVR's channels; the cells marked are those of this device or channel.
  if (set) {
    controlStateOf(target->controlStateId)->audioVolume.set(clamped);
    for (int64_t cell : target->textureIds)
      if (const auto control = cellState(cell)) control->audioVolume.set(clamped);
  }
  co_return set;
}

int LocalReplayAudio::getAudioVolume(int64_t textureId) const {
  const auto target = _resolveReplayAudioTarget(textureId);
  // 100 stands for "not known" (no target or no port), 0 for a recording without sound. The stored
  // volume is asked by handle alone, so channels of one NVR that play with sound read the same
  // value.
  if (!target) return 100;
  if (!_isReplayAudioSupportedForDeviceId(target->replayDeviceId)) return 0;
  return ports_.storedVolume ? ports_.storedVolume(target->clientPtr) : 100;
}

// ---- the AI agent's command ----

QCoro::Task<void> LocalReplayAudio::_closeOtherLocalReplayAudioForAi(std::string controlStateId) {
  // The steps capture this object, which is also handed to the shared helper together with the map
  // of device marks. The device to be left alone is named by its control state id.
  replay_sound::CloseOthersSteps steps;
  steps.handleOf = [this](const std::string& id) { return clientHandleOf(id); };
  steps.switchOff = [this](int64_t handle) { return ports_.switchAudio(handle, false, -1); };
  steps.markClosed = [this](const std::string& id) {
    controlStateOf(id)->isListening.set(false);
    // An id with a row of its own is treated as a camera. An NVR's main id without one falls back
    // to the cells of all its channels.
    const auto cells = replayCellsOf(id);
    // The cells' buttons end enabled.
    for (int64_t cell : cells ? *cells : getAllTextureIdsByMainNvrId(id)) syncCell(cell, false, std::nullopt);
  };
  auto closing =
      replay_sound::closeOthersOneByOne(this, state_.deviceControlStates, std::move(controlStateId), std::move(steps));
  co_await std::move(closing);
}

QCoro::Task<void> LocalReplayAudio::prepareAiSwitchOn(std::string controlStateId, std::string replayDeviceId,
                                                      bool isChannel, bool closeOthers) {
  auto self = core::guard(this);
  if (closeOthers) {
    // The id is passed as a copy. The guard is checked afterwards because the channel step below
    // uses members.
    auto closing = _closeOtherLocalReplayAudioForAi(controlStateId);
    co_await std::move(closing);
    CORE_GUARD_OR_RETURN(self);
  }
  // Clears the marks of the whole NVR, this channel included; markListening has to set the
  // channel's own cells again.
  if (isChannel) changedNvrOtherChildChannelAudioState(replayDeviceId);
}

namespace local_replay_audio {

// The message functions look their text up on each call instead of keeping it, so it follows the
// translation in force at that moment.
std::string notPlayingMessage() { return shell::trKey("本地回放尚未播放，无法设置声音。").toStdString(); }
std::string notReadyMessage() { return shell::trKey("本地回放播放器尚未准备好，无法设置声音。").toStdString(); }
replay_sound::AiSoundTexts aiSoundTexts() {
  return replay_sound::AiSoundTexts{"local_replay_audio_",
                                    notReadyMessage(),
                                    shell::trKey("本地回放声音打开失败。").toStdString(),
                                    shell::trKey("本地回放声音关闭失败。").toStdString(),
                                    shell::trKey("本地回放声音音量设置失败。").toStdString(),
                                    shell::trKey("本地回放声音设置已应用。").toStdString()};
}

}  // namespace local_replay_audio

QCoro::Task<LocalReplayCommandResult> LocalReplayAudio::applyDeviceLocalReplayAudioForAi(
    std::shared_ptr<model::DeviceModel> device, std::optional<bool> enabled, std::optional<int> volumePercent) {
  auto self = core::guard(this);
  if (!device) co_return LocalReplayCommandResult::failure("local_replay_audio_not_ready", notReadyMessage());
  const widgets::NvrCompatibleInfo info = widgets::nvrCompatibleInfoOf(*device);
  // Built early so that each later result, failures included, names the device. Only the
  // missing-device failure above has no such block.
  nlohmann::ordered_json data = localReplayDeviceBlock(info);
  // A missing port counts as not playing, so the command fails before anything is sent to the
  // player.
  if (!ports_.isReplayPlaying || !ports_.isReplayPlaying(info))
    co_return LocalReplayCommandResult::failure("local_replay_audio_not_ready", notPlayingMessage(), data);
  const auto target = _resolveLocalReplayAudioTargetForDevice(*device);
  if (!target) co_return LocalReplayCommandResult::failure("local_replay_audio_not_ready", notReadyMessage(), data);

  if (!_isReplayAudioSupportedForDeviceId(target->replayDeviceId)) {
    auto applying = _applyReplayAudioAvailabilityForDeviceId(target->replayDeviceId, target->textureIds);
    co_await std::move(applying);
    CORE_GUARD_OR_RETURN(self,
                         LocalReplayCommandResult::failure("local_replay_audio_not_ready", notReadyMessage(), data));
    // With a silent recording, "off" alone succeeds because that state already holds. "On", or any
    // volume, fails: off together with volume 30 is refused as unsupported. A command with neither
    // falls through to the shared helper.
    if (enabled.value_or(false) || volumePercent)
      co_return LocalReplayCommandResult::failure("local_replay_audio_unsupported",
                                                  shell::trKey("当前本地回放视频不支持声音播放。").toStdString(), data);
    if (enabled) {
      data["audioRequested"] = false;
      data["audioEnabled"] = false;
      data["audioSwitchApplied"] = true;
      co_return LocalReplayCommandResult::success(
          data, shell::trKey("当前本地回放视频不支持声音播放，已保持关闭。").toStdString());
    }
  }

  // Each step below captures its own copy of the target, so none depends on this local or on a
  // later change of the cell map.
  const ReplayAudioTarget aim = *target;
  replay_sound::AiSoundSteps steps;
  // No question is asked here, so an empty answer means closing the others, whereas the listen
  // button would ask. A remembered "no" is still respected.
  const bool closeOthers = state_.awaysCloseOtherAudioWhenOpenAudio.value_or(true);
  steps.beforeSwitchOn = [this, aim, closeOthers, isChannel = info.isNvr] {
    return prepareAiSwitchOn(aim.controlStateId, aim.replayDeviceId, isChannel, closeOthers);
  };
  steps.switchAudio = [this, aim](bool on) { return ports_.switchAudio(aim.clientPtr, on, aim.channel); };
  steps.setVolume = [this, aim](int volume) { return ports_.setAudioVolume(aim.clientPtr, volume, aim.channel); };
  steps.listening = [this, aim] {
    // Uses find, not controlStateOf, so that asking does not create a state; a device without one
    // counts as not listening.
    const auto* held = state_.deviceControlStates.find(aim.controlStateId);
    return held && *held && (*held)->isListening.value();
  };
  steps.markListening = [this, aim](bool on) {
    controlStateOf(aim.controlStateId)->isListening.set(on);
    state_.deviceControlStates.update([](auto&) {});
    // The empty value leaves the buttons enabled, as in markClosed. A recording known to be silent
    // does not get here with a request to switch on.
    for (int64_t cell : aim.textureIds) syncCell(cell, on, std::nullopt);
  };
  steps.markVolume = [this, aim](int volume) {
    controlStateOf(aim.controlStateId)->audioVolume.set(volume);
    widgets::VideoControlStates::SoundSync sound;
    // Only the volume is filled in, so this sync carries no listening or button value for the
    // cells.
    sound.audioVolume = volume;
    for (int64_t cell : aim.textureIds) controls_.syncControlStateForVideoType(kRecordAudioMode, cell, sound);
  };
  // The steps and the data are moved into the helper and must not be used after this; the final
  // data comes back in the outcome.
  auto applying =
      replay_sound::applySoundForAi(this, aiSoundTexts(), std::move(steps), std::move(data), enabled, volumePercent);
  const replay_sound::AiSoundOutcome outcome = co_await std::move(applying);
  // Built from the outcome alone, without members, so no guard check is needed after the await.
  co_return LocalReplayCommandResult{outcome.ok, outcome.code, outcome.message, outcome.data};
}

}  // namespace pages::local_play
