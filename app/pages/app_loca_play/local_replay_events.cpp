// The player's record channel: the subscription (after the main player has started)
// and the events: cells that got a picture, textures replaced or released, pause
// state, progress and end of a file, an NVR's replay breakdown; cache events and the
// file-load events go to the cache part.
#include <QCoreApplication>
#include <algorithm>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/player_event_channels.h"
#include "player_binding/video_control_state.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/main_player_start.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"
#include "widgets/timeline/replay_progress.h"

namespace pages::local_play {
namespace local_replay_events_detail {

using engine::EncodableList;
using engine::EncodableValue;
// Highest channel number accepted from an event; eventDevice checks it before using the number as
// an index into nvrList.
constexpr int64_t kMaxChannel = 63;
// Released cells remembered for a breakdown that names its textures after their release.
constexpr size_t kMaxReleasedCells = 64;

// Player events may carry a whole number in 32 or 64 bits, so both are accepted and widened. A
// short list or another type gives none, which leaves the choice of a default or of dropping the
// event to the caller.
std::optional<int64_t> integerAt(const EncodableList& list, size_t index) {
  if (index >= list.size()) return std::nullopt;
  const EncodableValue& item = list[index];
  if (!item.Is<int32_t>() && !item.Is<int64_t>()) return std::nullopt;
  return item.LongValue();
}

// The pointer leads into the event's list and is valid only as long as that list; null means
// missing or not text.
const std::string* textAt(const EncodableList& list, size_t index) {
  return index < list.size() ? list[index].GetIf<std::string>() : nullptr;
}

bool isCacheRecordMessage(const std::string& name) {
  return name.starts_with("CacheRecordSource") || name == "ExportCacheRecordSourceDone";
}

// A free coroutine with parameters by value, so the launched task owns the device and the name.
// The QPointer turns null if the engine is destroyed before the task runs. Offset 0 plays the next
// recording from its beginning.
QCoro::Task<void> startNext(QPointer<LocalReplayEngine> engine, std::shared_ptr<model::DeviceModel> device,
                            std::string fileName) {
  if (!engine) co_return;
  auto starting = engine->startRecordPlay(std::move(device), std::move(fileName), 0);
  (void)co_await std::move(starting);
}

}  // namespace local_replay_events_detail

// May be called again at any time: a later call skips the player start once playerInit is set, and
// ends at the first check of stream_ once the subscription exists. After a failed start nothing is
// subscribed, so a later call tries again.
QCoro::Task<void> LocalReplayEngine::initePlayer() {
  auto self = core::guard(this);
  if (!sync().playerInit) {
    // A tab opened while the main player still starts waits for that start, so that it
    // gets its events all the same.
    auto starting = shell::startMainPlayer(player_, shell::AppStores::settingsBox(),
                                           QCoreApplication::applicationDirPath().toStdString(), sync().dpi);
    const player_binding::PlayerReply reply = co_await std::move(starting);
    CORE_GUARD_OR_RETURN(self);
    if (!player_binding::isTrue(reply)) {
      KQLog::file("本地回放播放器未就绪，未订阅事件", kLogTag);
      co_return;
    }
    sync().playerInit = true;
  }
  if (stream_) co_return;
  if (ports_.refreshLocalStorageDirectory) {
    auto refreshing = ports_.refreshLocalStorageDirectory();
    co_await std::move(refreshing);
    CORE_GUARD_OR_RETURN(self);
  }
  // Checked a second time because two calls can both pass the first check and wait for the folder.
  // The one that resumes first subscribes; without this line the other would replace its stream.
  if (stream_) co_return;
  // The listener can capture a plain this because the engine owns the stream, and close or
  // destruction ends it.
  stream_ = player_binding::subscribePlayerEvents(player_binding::kRecordPlayerEvents,
                                                  [this](const engine::EncodableValue& event) { _onCommandListener(event); });
  // Read once before the await, so the layout stored in the sync service is the one the player
  // confirmed, even if the tab's layout changes meanwhile.
  const auto layout = state_.currentLayoutMode.value();
  auto setting = player_.setLayoutType(kRecordMode, player_binding::indexOf(layout));
  const player_binding::PlayerReply set = co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self);
  if (player_binding::isTrue(set)) {
    sync().currentLayoutMode.put(widgets::DesktopPlayMode::recordPlayMode, layout);
    KQLog::debug("AppLocalPlayLogic initePlayer is Ready");
  }
}

void LocalReplayEngine::close() { stream_.reset(); }

// The reverse of clientHandle, with the same precedence. An entry with session handle 3 and an
// older temporary handle 8 matches 3 only, so a late event for 8 no longer finds it.
std::shared_ptr<model::DeviceInfo> LocalReplayEngine::entryOfHandle(int64_t handle) const {
  // Handlers use 0 for an event without a handle, and an entry without any handle has 0 too;
  // without this check the two would match each other.
  if (handle <= 0) return nullptr;
  for (const auto& listed : stores::DeviceManager::getInstance().getDeviceList()) {
    auto entry = std::dynamic_pointer_cast<model::DeviceInfo>(listed);
    if (!entry) continue;
    int64_t own = 0;
    if (entry->device())
      if (const auto session = entry->device()->clientPtr(); session && *session > 0) own = *session;
    if (own <= 0)
      if (const int64_t* temporary = state_.deviceTempClientPtr.find(entry->id())) own = *temporary;
    if (own == handle) return entry;
  }
  return nullptr;
}

// Null means the event cannot be assigned and must not be applied to a device. For a camera the
// channel is only range-checked and otherwise ignored.
std::shared_ptr<model::DeviceModel> LocalReplayEngine::eventDevice(int64_t handle, int64_t channel,
                                                                   std::shared_ptr<model::DeviceDesktop>* desktopOut) const {
  const auto entry = entryOfHandle(handle);
  if (!entry || channel < 0 || channel > local_replay_events_detail::kMaxChannel) return nullptr;
  const auto desktop = devices_.getDModelById(entry->id());
  if (!desktop) {
    KQLog::file("回放事件的设备已不在设备列表中: " + entry->id(), kLogTag);
    return nullptr;
  }
  // Set before the channel is looked up, so a caller can receive a desktop together with a null
  // device and has to test the returned device first.
  if (desktopOut) *desktopOut = desktop;
  if (!desktop->isNvr) return desktop->ownDeviceModel();
  const auto& channelModel = desktop->nvrList[static_cast<size_t>(channel)];
  if (!channelModel) KQLog::file("回放事件的NVR通道不存在: " + entry->id() + " chal=" + std::to_string(channel), kLogTag);
  return channelModel;
}

// Element 0 of an event is the client handle, element 1 its name, and the arguments follow. Exact
// names are compared first, then cache messages, and last the names that have a file name
// attached, because the later tests are looser and would also catch earlier kinds.
void LocalReplayEngine::_onCommandListener(const engine::EncodableValue& event) {
  const auto* items = event.GetIf<engine::EncodableList>();
  if (!items || items->size() < 2) return;
  const std::string* name = local_replay_events_detail::textAt(*items, 1);
  if (!name) return;
  const std::string* second = local_replay_events_detail::textAt(*items, 2);
  // The cache name may stand in element 1 or element 2, so both are tested.
  const bool cacheMessage = local_replay_events_detail::isCacheRecordMessage(*name) || (second && local_replay_events_detail::isCacheRecordMessage(*second));
  if (*name == "RecordPlayOK") {
    onPlayOk(*items);
  } else if (*name == "RecordModeTextureSizeChanged") {
    onTextureChanged(*items);
  } else if (*name == "LocalPauseState") {
    const auto texture = local_replay_events_detail::integerAt(*items, 2);
    const auto paused = local_replay_events_detail::integerAt(*items, 3);
    if (!texture || !paused) return;
    // The event names one texture, but the change goes to the whole device, so all its cells
    // agree. A paused value of 0 means playing.
    if (const std::string* device = sync().videoToDeviceMap.find(*texture)) updatePauseState(*device, *paused == 0);
  } else if (*name == "record_dowloading" || *name == "record_playing") {
    // Dropped explicitly because the names contain an underscore: "record_playing" would otherwise
    // reach the split below as kind "record" with file "playing".
    return;
  } else if (*name == "nvrRecordPlayBreakDown") {
    onBreakdown(*items);
  } else if (cacheMessage) {
    if (ports_.onCacheEvent) ports_.onCacheEvent(*items);
  } else if (const size_t split = name->find('_'); split != std::string::npos && split > 0 && split + 1 < name->size()) {
    // Cut at the first underscore only, so a file name may contain more of them:
    // "RecordFilePlayEnd_a_b.mp4" gives the kind "RecordFilePlayEnd" and the file "a_b.mp4".
    onFileEvent(name->substr(0, split), name->substr(split + 1), *items);
  }
}

// Links a new picture to its device and channel, and separately to its place in the grid. Texture
// and position are required; a missing handle becomes 0, for which no device is found, and then
// only the grid is updated.
void LocalReplayEngine::onPlayOk(const engine::EncodableList& event) {
  const int64_t handle = local_replay_events_detail::integerAt(event, 0).value_or(0);
  const auto texture = local_replay_events_detail::integerAt(event, 2);
  const auto position = local_replay_events_detail::integerAt(event, 3);
  const int64_t channel = local_replay_events_detail::integerAt(event, 4).value_or(0);
  if (!texture || !position) return;
  KQLog::debug("回放播放器参数返回 client_pid=" + std::to_string(handle) + " msg=RecordPlayOK txt_id=" +
               std::to_string(*texture) + " posId=" + std::to_string(*position));
  std::shared_ptr<model::DeviceDesktop> desktop;
  // desktop is filled whenever a device is returned, so it can be used in this block without a
  // further test.
  if (const auto device = eventDevice(handle, channel, &desktop)) {
    const std::string replayId = desktop->isNvr ? device->nvrId : device->id;
    auto& sync = this->sync();
    sync.assignReplayDeviceToVideoAfterSourceSwitch(*texture, static_cast<int>(channel), replayId, kRecordMode);
    if (ports_.updateRecordCover) ports_.updateRecordCover(desktop, handle, channel);
    sync.deviceIdToVideoMapRplay.update([&](auto& map) {
      // The list is indexed by channel and grown with -1 as needed: texture 41 on channel 2 of a
      // new entry gives {-1, -1, 41}. _cleanupReplayTextureRegistration keeps these positions.
      auto& cells = map[replayId];
      while (cells.size() <= static_cast<size_t>(channel)) cells.push_back(-1);
      cells[static_cast<size_t>(channel)] = *texture;
    });
    sync.videoToDeviceMap.put(*texture, replayId);
    // Comes after both maps know the texture, so the port can look the cell up in either
    // direction.
    if (ports_.applyAudioAvailability) ports_.applyAudioAvailability(replayId, *texture);
  }
  // A position outside the current grid is ignored rather than growing it.
  if (*position >= 0 && static_cast<size_t>(*position) < state_.textureIds.size())
    state_.textureIds.update([&](auto& ids) { ids[static_cast<size_t>(*position)] = *texture; });
}

// A new texture of -1 means the player released the old one; otherwise the new one takes over its
// cell. The grid is updated first and the registrations last.
void LocalReplayEngine::onTextureChanged(const engine::EncodableList& event) {
  const auto oldTexture = local_replay_events_detail::integerAt(event, 2);
  const auto newTexture = local_replay_events_detail::integerAt(event, 3);
  if (!oldTexture || !newTexture || *oldTexture <= 0) return;
  const auto& ids = state_.textureIds.value();
  const auto shown = std::find(ids.begin(), ids.end(), *oldTexture);
  const std::optional<size_t> cell = shown == ids.end() ? std::nullopt : std::optional<size_t>(shown - ids.begin());
  // A released cell of a broken replay keeps its place showing the broken state.
  const bool broken = brokenTextures_.erase(*oldTexture) != 0 && *newTexture == -1;
  // A broken cell keeps the negated id so that it differs from an empty one: releasing texture 41
  // leaves -41 if its replay broke, else -1.
  if (cell) state_.textureIds.update([&](auto& all) { all[*cell] = broken ? -*oldTexture : *newTexture; });
  if (*newTexture == -1) {
    KQLog::debug("回放播放器注销纹理 client_pid=" + std::to_string(local_replay_events_detail::integerAt(event, 0).value_or(0)) +
                 " texture=" + std::to_string(*oldTexture));
    // A full memory is emptied at once, not trimmed. The cost is small: a breakdown that names one
    // of the forgotten textures later just leaves its cell empty.
    if (releasedCells_.size() >= local_replay_events_detail::kMaxReleasedCells) releasedCells_.clear();
    // Remembered so that markBrokenReplayCells can still find the cell if the breakdown arrives
    // after the release. A cell already marked as broken needs no second marking.
    if (cell && !broken) releasedCells_[*oldTexture] = *cell;
  }
  _cleanupReplayTextureRegistration(*oldTexture, *newTexture);
}

// Keeps three records in step: texture to device, device to textures, and the service's own
// mapping for the texture. A release removes the texture from them, a replacement moves it to the
// new id.
void LocalReplayEngine::_cleanupReplayTextureRegistration(int64_t oldTexture, int64_t newTexture) {
  if (oldTexture <= 0) return;
  auto& sync = this->sync();
  const std::string* shown = sync.videoToDeviceMap.find(oldTexture);
  // Copied, because removing the texture from the map destroys the string the pointer leads to.
  const std::optional<std::string> device = shown ? std::optional<std::string>(*shown) : std::nullopt;
  if (newTexture < 1) {
    sync.videoToDeviceMap.remove(oldTexture);
    sync.removeVideoMapping(oldTexture, kRecordMode);
    if (!device) return;
    sync.deviceIdToVideoMapRplay.update([&](auto& map) {
      const auto cells = map.find(*device);
      if (cells == map.end()) return;
      // The device's entry is erased with its last live cell, so a failed lookup in this map means
      // nothing is shown. {40, 41} without 41 becomes {40, -1}, while {-1, 41} without 41 is
      // removed altogether.
      bool anyShown = false;
      for (int64_t& id : cells->second) {
        if (id == oldTexture) id = -1;
        anyShown = anyShown || id >= 1;
      }
      if (!anyShown) map.erase(cells);
    });
    return;
  }
  sync.updateVideoKey(oldTexture, newTexture, kRecordMode);
  if (!device) return;
  sync.videoToDeviceMap.put(newTexture, *device);
  sync.videoToDeviceMap.remove(oldTexture);
  // The new id takes the same position, so the channel index still holds: {-1, 41} becomes {-1,
  // 57}.
  sync.deviceIdToVideoMapRplay.update([&](auto& map) {
    const auto cells = map.find(*device);
    if (cells == map.end()) return;
    for (int64_t& id : cells->second)
      if (id == oldTexture) id = newTexture;
  });
}

// A breakdown counts only while the channel replays from an NVR slot; a channel whose record
// source is anything else is left running.
void LocalReplayEngine::onBreakdown(const engine::EncodableList& event) {
  const int64_t handle = local_replay_events_detail::integerAt(event, 0).value_or(0);
  const auto channel = local_replay_events_detail::integerAt(event, 4);
  if (!channel || *channel < 0) return;
  std::shared_ptr<model::DeviceDesktop> desktop;
  const auto device = eventDevice(handle, *channel, &desktop);
  if (!device || !desktop || !desktop->isNvr) return;
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(*device);
  const auto source = state_.recordType.find(info.deviceId);
  if (source == state_.recordType.end() || source->second != LocalRecordSource::nvrSlot) return;
  if (const auto texture = local_replay_events_detail::integerAt(event, 2); texture && *texture > 0)
    markBrokenReplayCells({*texture});
  // One breakdown can be reported once per channel. Each report marks its own cell above, but only
  // the first for an NVR gets past this insert to show the notice and start the stop. Marking has
  // to come before this check, or the other channels' cells would just turn empty.
  if (!_handlingNvrReplayBreakdownMainIds.insert(info.mainId).second) return;
  snack(shell::trKey("NVR回放异常，已停止全部通道播放"));
  core::launch(
      [](QPointer<LocalReplayEngine> engine, std::shared_ptr<model::DeviceModel> channelDevice,
         std::string mainId) -> QCoro::Task<void> {
        // The task holds the engine weakly and tests it at the start and again after the stop,
        // since the tab can close at either moment.
        if (!engine) co_return;
        auto stopping = engine->stopRecordPlay(channelDevice, -1);
        co_await std::move(stopping);
        if (!engine) co_return;
        // A breakdown after the link dropped leaves the stop unsent, and the NVR's slots
        // went with its session: the slots are freed here all the same.
        if (const auto nvr = engine->devices_.getDModelById(mainId))
          if (nvr->replayPlayMaskNvr.value() != 0 || nvr->pindexs.data() != -1) engine->_clearAllNvrReplayState(*nvr);
        // Released only after the stop has finished, so reports that arrive meanwhile start no
        // second one. Without this line no later breakdown of the same NVR would be handled.
        engine->_handlingNvrReplayBreakdownMainIds.erase(mainId);
      }(QPointer<LocalReplayEngine>(this), device, info.mainId),
      "local replay breakdown stop");
}

// Events are taken only for a file in the device's current timeline, compared by exact name.
// Anything else is dropped here, so the cache part does not see it either.
void LocalReplayEngine::onFileEvent(const std::string& kind, const std::string& fileName, const engine::EncodableList& event) {
  const int64_t handle = local_replay_events_detail::integerAt(event, 0).value_or(0);
  const auto channel = local_replay_events_detail::integerAt(event, 4);
  if (!channel || *channel < 0) return;
  const auto device = eventDevice(handle, *channel, nullptr);
  if (!device) return;
  const widgets::NvrCompatibleInfo info = devices_.getNvrCompatibleInfo(*device);
  const std::string& deviceId = info.deviceId;
  const auto* timeline = state_.timelineRecordings.find(deviceId);
  if (!timeline) return;
  const auto found = std::find_if(timeline->begin(), timeline->end(),
                                  [&](const widgets::RecordFileTimeline& entry) { return entry.fileName == fileName; });
  if (found == timeline->end()) return;
  if (kind == "RecordFilePlayProgress") {
    // For a card timeline or an NVR slot the second the user clicked is handed on as the offset.
    // Other sources use 0, and so does a device without a recorded click.
    int offset = 0;
    if (const auto source = state_.recordType.find(deviceId);
        source != state_.recordType.end() &&
        (source->second == LocalRecordSource::cardTimeline || source->second == LocalRecordSource::nvrSlot)) {
      const auto clicked = state_.clickPosSecTime.find(deviceId);
      offset = clicked == state_.clickPosSecTime.end() ? 0 : clicked->second;
    }
    const int* previous = state_.devicePlayProgress.find(deviceId);
    // The previous progress is copied into the optional before the put below replaces it, since
    // previous points into the map.
    const int progress = widgets::normalizeReplayTimelineProgress(
        *found, previous ? std::optional<int>(*previous) : std::nullopt, local_replay_events_detail::integerAt(event, 2).value_or(0), offset);
    state_.devicePlayProgress.put(deviceId, progress);
    return;
  }
  if (kind == "RecordFilePlayEnd") {
    // The order of the timeline list decides what plays next.
    const auto next = std::next(found);
    if (next == timeline->end()) {
      _playbackCacheFileByDevice.erase(deviceId);
      _clearCurrentPlayingFileName(info, false);
      // After the last recording the replay is paused rather than stopped, so its cells stay
      // registered. The false asks switchPauseSingleDevice to pause.
      core::launch(switchPauseSingleDevice(deviceId, false), "local replay paused at its end");
      return;
    }
    const std::string nextName = next->fileName;
    // A replay that is not playing does not run on into the next file, and its names are kept. The
    // state is held per main device, so all channels of an NVR share this flag.
    if (!ensureControlState(info.mainId)->isPlaying.value()) return;
    // The ended file is forgotten before the next start is launched, so that start does not find
    // it recorded as still playing.
    _playbackCacheFileByDevice.erase(deviceId);
    _clearCurrentPlayingFileName(info, false);
    core::launch(local_replay_events_detail::startNext(QPointer<LocalReplayEngine>(this), device, nextName), "local replay next file");
    return;
  }
  // Progress and end have returned by now, so only other kinds get here. On a break the port runs
  // first, while the playing and download names are still in place; onFileBreak clears them
  // afterwards.
  if (ports_.onFileLoadEvent) ports_.onFileLoadEvent(deviceId, kind, fileName, event);
  if (kind == "RecordFileLoadBreak") onFileBreak(device, info, fileName);
}

// Clears the names, marks the cells and sets the flag at once, and leaves only the stop to a task.
// Names are compared in normalized form, so two spellings of the same cache file name count as
// equal.
void LocalReplayEngine::onFileBreak(std::shared_ptr<model::DeviceModel> device, const widgets::NvrCompatibleInfo& info,
                                    const std::string& fileName) {
  const std::string& deviceId = info.deviceId;
  const auto playing = state_.currentPlayingFileName.find(deviceId);
  if (playing == state_.currentPlayingFileName.end() || normalizedName(playing->second) != normalizedName(fileName))
    return;  // the break of a file that no longer plays
  KQLog::file("本地回放中断: device=" + deviceId + ", file=" + fileName, kLogTag);
  _playbackCacheFileByDevice.erase(deviceId);
  _clearCurrentPlayingFileName(info, false);
  // The transfer is over: a new start of the file sends its command again.
  if (auto downloading = state_.currentDownloadFileName.find(deviceId);
      downloading != state_.currentDownloadFileName.end() && normalizedName(downloading->second) == normalizedName(fileName))
    downloading->second.clear();
  // Has to happen before the stop is launched: the release of a texture looks into
  // brokenTextures_, and a cell not yet marked would turn empty instead of broken.
  if (const auto* cells = sync().deviceIdToVideoMapRplay.find(deviceId)) markBrokenReplayCells(*cells);
  // Also keeps a late "RecordFilePlayEnd" from starting the next recording, since onFileEvent
  // reads this flag first.
  ensureControlState(info.mainId)->isPlaying.set(false);
  // Alters no entry: the line above changed a value inside the shared object, which by itself does
  // not go through the map.
  state_.deviceControlStates.update([](auto&) {});
  snack(shell::trKey("设备停止发送，回放已中断，请重新播放"));
  // The player's transfer of the file may still wait for the device: a new start would
  // join it. The stop ends it and tells the device.
  core::launch(
      [](QPointer<LocalReplayEngine> engine, std::shared_ptr<model::DeviceModel> broken) -> QCoro::Task<void> {
        if (!engine) co_return;
        // Slot -1 means that for an NVR channel every slot of the NVR is stopped, not only the one
        // whose transfer broke.
        auto stopping = engine->stopRecordPlay(std::move(broken), -1);
        co_await std::move(stopping);
      }(QPointer<LocalReplayEngine>(this), std::move(device)),
      "local replay break stop");
}

// Handles both orders in which a break and the release of its texture can arrive. Ids of 0 or
// below are padding or cells without a picture.
void LocalReplayEngine::markBrokenReplayCells(const std::vector<int64_t>& textures) {
  for (const int64_t texture : textures) {
    if (texture <= 0) continue;
    const auto& ids = state_.textureIds.value();
    if (std::find(ids.begin(), ids.end(), texture) != ids.end()) {
      brokenTextures_.insert(texture);  // still shown: broken once the player lets it go
      continue;
    }
    // The texture is gone from the grid already. If it is not remembered either, there is no cell
    // left to mark.
    const auto released = releasedCells_.find(texture);
    if (released == releasedCells_.end()) continue;
    // Copied before the erase, which destroys the entry that released refers to.
    const size_t cell = released->second;
    releasedCells_.erase(released);
    // The cell is marked only if it is still empty. If texture 41 left cell 2 and the cell still
    // holds -1, it becomes -41; if texture 57 has moved in since, or the grid has shrunk below
    // that cell, nothing changes.
    if (cell < ids.size() && ids[cell] == -1) state_.textureIds.update([&](auto& all) { all[cell] = -texture; });
  }
}

}  // namespace pages::local_play
