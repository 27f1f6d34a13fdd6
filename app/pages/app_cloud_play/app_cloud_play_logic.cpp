#include "pages/app_cloud_play/app_cloud_play_logic.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/cloud_audio_switch_dialog.h"
#include "pages/app_cloud_play/cloud_replay_values.h"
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

namespace pages {
namespace app_cloud_play_logic {

using engine::EncodableList;
using engine::EncodableValue;

std::optional<int64_t> integerOf(const EncodableList& list, size_t index) {
  if (index >= list.size()) return std::nullopt;
  const EncodableValue& item = list[index];
  if (!item.Is<int32_t>() && !item.Is<int64_t>()) return std::nullopt;
  return item.LongValue();
}

std::optional<double> numberOf(const EncodableList& list, size_t index) {
  if (index >= list.size()) return std::nullopt;
  if (const auto* real = list[index].GetIf<double>()) return *real;
  if (const auto integer = integerOf(list, index)) return static_cast<double>(*integer);
  return std::nullopt;
}

bool isCacheEvent(const std::string& name) {
  return name.starts_with("CacheRecordSource") || name == "ExportCacheRecordSourceDone";
}

std::shared_ptr<model::DeviceInfo> entryOfHandle(int64_t handle) {
  return std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().getDeviceInfoByHandle(handle));
}

}  // namespace app_cloud_play_logic

using namespace app_cloud_play_logic;

AppCloudPlayLogic::AppCloudPlayLogic(player_binding::AppPlayerDesktop* player)
    : CloudDeviceListLogic(core::Locator::global().find<widgets::AppDeviceLogic>()),
      player_(player ? *player : player_binding::AppPlayerDesktop::instance()) {
  onInit();
  lazyPut<CloudDeviceListLogic>(static_cast<CloudDeviceListLogic&>(*this));
  lazyPut<CloudVideoPanelLogic>(static_cast<CloudVideoPanelLogic&>(*this));
  lazyPut<widgets::IReplayPauseControl>(static_cast<widgets::IReplayPauseControl&>(*this));
  // The frame looks it up without a tag.
  core::Locator::global().putRef<ICloudPlayControl>(static_cast<ICloudPlayControl&>(*this));
  audio_ = std::make_unique<cloud_play::CloudReplayAudio>(state(), audioPorts(), this);
  _setupPeriodicRefresh();
}

cloud_play::CloudAudioPorts AppCloudPlayLogic::audioPorts() {
  cloud_play::CloudAudioPorts ports;
  ports.deviceOfTexture = [this](int64_t texture) -> std::optional<std::string> {
    const std::string* device = sync().videoToDeviceMap.find(texture);
    return device ? std::optional<std::string>(*device) : std::nullopt;
  };
  ports.clientHandle = [this](const std::string& deviceId) { return clientHandleOf(deviceId); };
  ports.cellsOf = [this](const std::string& deviceId) -> std::optional<std::vector<int64_t>> {
    const auto* cells = sync().deviceIdToVideoMapCloudRplay.find(deviceId);
    if (!cells) return std::nullopt;
    std::vector<int64_t> shown;
    for (int64_t texture : *cells)
      if (texture > 0) shown.push_back(texture);
    return shown;
  };
  ports.switchAudio = [this](int64_t handle, bool on) -> QCoro::Task<bool> {
    co_return player_binding::isTrue(co_await player_.switchAudio(handle, kCloudMode, on));
  };
  ports.setAudioVolume = [this](int64_t handle, int volume) -> QCoro::Task<bool> {
    co_return player_binding::isTrue(co_await player_.setAudioVolume(handle, kCloudMode, volume));
  };
  ports.storedVolume = [this](int64_t handle) { return player_.getAudioVolume(handle, kCloudMode); };
  ports.setCellListening = [this](int64_t texture, bool listening) {
    widgets::VideoControlStates::ControlUpdate update;
    update.isListening = listening;
    sync().updateVideoControlState(sync().activePlayType(), texture, update);
  };
  ports.setCellVolume = [this](int64_t texture, int volume) {
    if (auto cell = sync().getVideoControlState(kCloudMode, texture)) cell->audioVolume.set(volume);
  };
  ports.askCloseOthers = [](bool* remember) -> QCoro::Task<std::optional<bool>> {
    const cloud_play::AudioSwitchAnswer answer = co_await cloud_play::questionDialogSwitchAudio();
    *remember = answer.remembered.has_value();
    co_return answer.closeOthers;
  };
  ports.isReplayPlaying = [this](const std::string& deviceId) { return _isDeviceCloudReplayPlaying(deviceId); };
  ports.syncCellSound = [this](int64_t texture, std::optional<bool> listening, std::optional<int> volume) {
    widgets::VideoControlStates::SoundSync sound;
    sound.isListening = listening;
    sound.audioVolume = volume;
    sync().syncControlStateForVideoType(kCloudMode, texture, sound);
  };
  return ports;
}

AppCloudPlayLogic::~AppCloudPlayLogic() = default;

widgets::DeviceVideoSyncService& AppCloudPlayLogic::sync() const {
  return core::Locator::global().find<widgets::DeviceVideoSyncService>();
}

QCoro::Task<void> AppCloudPlayLogic::onReady() {
  auto self = core::guard(this);
  auto& sync = this->sync();
  if (!sync.playerInit) {
    // The start-up begins the main player while the login page shows: this waits for
    // that start, so a tab opened meanwhile still gets its events.
    auto starting = shell::startMainPlayer(player_, shell::AppStores::settingsBox(),
                                           QCoreApplication::applicationDirPath().toStdString(), sync.dpi);
    const player_binding::PlayerReply reply = co_await std::move(starting);
    CORE_GUARD_OR_RETURN(self);
    if (!player_binding::isTrue(reply)) {
      KQLog::file("云回放播放器未就绪，未订阅事件", "cloudPLAY");
      co_return;
    }
    this->sync().playerInit = true;
  }
  if (stream_) co_return;
  co_await refreshCloudStorageDirectory();
  CORE_GUARD_OR_RETURN(self);
  if (stream_) co_return;
  stream_ = player_binding::subscribePlayerEvents(player_binding::kCloudPlayerEvents, [this](const EncodableValue& event) {
    core::launch(_onCommandListener(event), "cloud replay event");
  });
  const auto layout = state().currentLayoutMode.value();
  auto setting = player_.setLayoutType(kCloudMode, player_binding::indexOf(layout));
  const player_binding::PlayerReply set = co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self);
  if (player_binding::isTrue(set)) {
    this->sync().currentLayoutMode.put(widgets::DesktopPlayMode::cloudPlayMode, layout);
    KQLog::debug("AppCloudPlayLogic initePlayer is Ready");
  }
}

void AppCloudPlayLogic::onClose() {
  stream_.reset();
  for (core::TimerHandle& delay : coverDelays_) delay.cancel();
  coverDelays_.clear();
  _panelControlState.clear();
  _deviceBatchRunningMainIds.clear();
  exportMoves_.clear();
  _canceledCacheFilesByDevice.clear();
  runtime_.clearAll();
  auto& locator = core::Locator::global();
  const std::string frameKey = core::Locator::keyOf<ICloudPlayControl>();
  if (locator.holds(frameKey, static_cast<const ICloudPlayControl*>(this))) locator.deleteByKey(frameKey);
  SuperPutController::onClose();
  closeDeviceList();
}

QCoro::Task<void> AppCloudPlayLogic::updateAllCloudSearchDate() {
  updateAllCloudMark();
  co_return;
}

VideoCacheTasks AppCloudPlayLogic::cloudCacheTasks() const {
  VideoCacheTasks tasks;
  tasks.batchCaching = state().cloudReplayBatchCaching.value();
  tasks.batchExporting = state().cloudReplayBatchExporting.value();
  const auto& busy = _panelControlState.operationBusyByMainId.value();
  tasks.fileBusy = std::any_of(busy.begin(), busy.end(), [](const auto& entry) { return entry.second; });
  const auto& caching = _panelControlState.cacheInProgressFilesByDevice;
  tasks.deviceCaching = std::any_of(caching.begin(), caching.end(), [](const auto& entry) { return !entry.second.empty(); });
  return tasks;
}

bool AppCloudPlayLogic::isDeviceSelected(const std::string& deviceId) const {
  const auto& devices = state().selectedDevices.value();
  return std::any_of(devices.begin(), devices.end(), [&](const auto& device) { return device && device->id == deviceId; });
}

int AppCloudPlayLogic::assignDeviceColorIndex(const std::string& deviceId) {
  if (const int* held = state().deviceColorIndices.find(deviceId)) return *held;
  std::set<int> used;
  for (const auto& [id, slot] : state().deviceColorIndices.value())
    if (isDeviceSelected(id)) used.insert(slot);
  int slot = 0;
  while (used.count(slot)) ++slot;
  if (slot >= state().maxSelectedDevices) slot = 0;  // every slot held
  state().deviceColorIndices.put(deviceId, slot);
  return slot;
}

std::string AppCloudPlayLogic::currentCloudReplayPlayingFileName(const model::DeviceModel& device) const {
  return runtime_.currentFileName(device.id);
}

std::optional<std::string> AppCloudPlayLogic::getDevNameBytxtId(int64_t textureId) const {
  if (textureId <= 0) return std::nullopt;
  const std::string* deviceId = sync().videoToDeviceMap.find(textureId);
  if (!deviceId) return std::nullopt;
  const auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(*deviceId);
  if (!entry) return std::nullopt;
  return entry->name();
}

std::optional<int64_t> AppCloudPlayLogic::clientHandleOf(const std::string& deviceId) const {
  const auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
  const auto session = entry ? entry->device() : nullptr;
  const auto handle = session ? session->clientPtr() : std::nullopt;
  if (!handle || *handle <= 0) return std::nullopt;
  return static_cast<int64_t>(*handle);
}

QCoro::Task<bool> AppCloudPlayLogic::switchPause(std::string deviceId, bool pause, int64_t channel) {
  const auto handle = clientHandleOf(deviceId);
  if (!handle) co_return false;
  auto pausing = player_.setPause(*handle, kCloudMode, pause, channel);
  co_return player_binding::isTrue(co_await std::move(pausing));
}

QCoro::Task<void> AppCloudPlayLogic::setCloudReplaySpeed(int64_t textureId, double speed) {
  auto self = core::guard(this);
  const std::string* owner = sync().videoToDeviceMap.find(textureId);
  if (!owner || owner->empty()) co_return;
  const std::string deviceId = *owner;
  const auto handle = clientHandleOf(deviceId);
  if (!handle) co_return;
  const bool set = player_binding::isTrue(co_await player_.setReplaySpeed(*handle, kCloudMode, speed));
  CORE_GUARD_OR_RETURN(self);
  const auto* cells = sync().deviceIdToVideoMapCloudRplay.find(deviceId);
  if (!set || !cells) co_return;
  widgets::VideoControlStates::ControlUpdate update;
  update.playbackSpeed = speed;
  for (int64_t cell : std::vector<int64_t>(*cells))
    if (sync().activePlayMode.value() == widgets::DesktopPlayMode::cloudPlayMode)
      sync().updateVideoControlState(kCloudMode, cell, update);
}

std::vector<std::shared_ptr<model::DeviceModel>> AppCloudPlayLogic::selectedDevices() const {
  return state().selectedDevices.value();
}

QCoro::Task<void> AppCloudPlayLogic::switchPauseSingleDevice(std::string deviceId, bool play) {
  auto self = core::guard(this);
  const auto* cells = sync().deviceIdToVideoMapCloudRplay.find(deviceId);
  const std::vector<int64_t> textures = cells ? *cells : std::vector<int64_t>{};
  for (int64_t texture : textures) {
    if (texture <= 0) continue;
    (void)co_await switchPause(deviceId, !play, -1);
    CORE_GUARD_OR_RETURN(self);
  }
}

QCoro::Task<void> AppCloudPlayLogic::_onCommandListener(EncodableValue event) {
  const auto* list = event.GetIf<EncodableList>();
  if (!list || list->size() < 2 || !(*list)[1].Is<std::string>()) co_return;
  const std::string name = std::get<std::string>((*list)[1]);
  const auto handle = integerOf(*list, 0);
  if (name == "CloudRecordPlayOK") {
    const auto texture = integerOf(*list, 2), position = integerOf(*list, 3), channel = integerOf(*list, 4);
    if (!handle || !texture || !position || !channel) co_return;
    onPlayOk(*handle, *texture, *position, *channel);
  } else if (name == "CloudModeTextureSizeChanged") {
    const auto oldTexture = integerOf(*list, 2), newTexture = integerOf(*list, 3), channel = integerOf(*list, 4);
    if (!oldTexture || !newTexture || *oldTexture <= 0) co_return;
    onTextureChanged(handle.value_or(0), *oldTexture, *newTexture, channel.value_or(-1));
  } else if (name == "CloudPauseState") {
    const auto texture = integerOf(*list, 2), paused = integerOf(*list, 3);
    if (!texture || !paused) co_return;
    auto& sync = this->sync();
    const std::string* deviceId = sync.videoToDeviceMap.find(*texture);
    const auto* cells = deviceId ? sync.deviceIdToVideoMapCloudRplay.find(*deviceId) : nullptr;
    if (!cells) co_return;
    widgets::VideoControlStates::ControlUpdate update;
    update.isPlaying = *paused == 0;
    for (int64_t cell : std::vector<int64_t>(*cells))
      if (cell > 0) sync.updateVideoControlState(sync.activePlayType(), cell, update);
  } else if (isCacheEvent(name)) {
    _onCacheRecordSourceEvent(*list);
  } else if (name.starts_with("CloudFile")) {
    if (handle) onFileEvent(*handle, name, *list);
  }
}

void AppCloudPlayLogic::onPlayOk(int64_t handle, int64_t texture, int64_t position, int64_t channel) {
  if (!cloud_play::isCellPosition(position)) {
    KQLog::file("云回放播放器返回的位置无效: pos=" + std::to_string(position) + " txt_id=" + std::to_string(texture),
                "cloudPLAY");
    return;
  }
  auto& sync = this->sync();
  if (const auto entry = entryOfHandle(handle)) {
    const std::string deviceId = entry->id();
    const auto action = runtime_.onPlayOk(deviceId, isDeviceSelected(deviceId));
    if (action != cloud_play::PlayOkAction::accept) {
      core::launch(player_.quitCloudReplay(handle), "cloud replay quit");
      _clearCloudReplayRuntimeState(deviceId, action == cloud_play::PlayOkAction::quitAndClearKeepRequested, texture);
      return;
    }
    (void)sync.assignReplayDeviceToVideoAfterSourceSwitch(texture, static_cast<int>(channel), deviceId, kCloudMode);
    sync.deviceIdToVideoMapCloudRplay.update([&](auto& map) {
      auto& cells = map[deviceId];
      if (channel >= 0 && cells.size() <= static_cast<size_t>(channel)) cells.resize(static_cast<size_t>(channel) + 1, -1);
      if (channel >= 0) cells[static_cast<size_t>(channel)] = texture;
    });
    sync.videoToDeviceMap.put(texture, deviceId);
    updateCloudCover(deviceLogic.getDModelById(deviceId), handle, channel);
  }
  KQLog::debug("云回放播放器参数返回 client_pid=" + std::to_string(handle) + " msg=CloudRecordPlayOK txt_id=" +
               std::to_string(texture) + " posId=" + std::to_string(position));
  state().textureIds.update([&](auto& ids) { ids[static_cast<size_t>(position)] = texture; });
}

void AppCloudPlayLogic::onTextureChanged(int64_t handle, int64_t oldTexture, int64_t newTexture, int64_t channel) {
  auto& ids = state().textureIds;
  const auto& current = ids.value();
  if (const auto at = std::find(current.begin(), current.end(), oldTexture); at != current.end()) {
    const auto position = static_cast<size_t>(at - current.begin());
    if (newTexture == -1)
      KQLog::debug("云回放播放器注销纹理 client_pid=" + std::to_string(handle) + " texture=" + std::to_string(oldTexture));
    ids.update([&](auto& list) { list[position] = newTexture; });
  }
  auto& sync = this->sync();
  const std::string* owner = sync.videoToDeviceMap.find(oldTexture);
  const std::string deviceId = owner ? *owner : std::string();
  if (newTexture < 1) {
    sync.videoToDeviceMap.remove(oldTexture);
    sync.removeVideoMapping(oldTexture, kCloudMode);
    if (deviceId.empty()) return;
    sync.deviceIdToVideoMapCloudRplay.update([&](auto& map) {
      auto found = map.find(deviceId);
      if (found == map.end()) return;
      std::replace(found->second.begin(), found->second.end(), oldTexture, int64_t{-1});
      if (std::none_of(found->second.begin(), found->second.end(), [](int64_t id) { return id > 0; })) map.erase(found);
    });
    return;
  }
  sync.updateVideoKey(oldTexture, newTexture, kCloudMode);
  if (deviceId.empty()) return;
  sync.videoToDeviceMap.update([&](auto& map) {
    map.erase(oldTexture);
    map[newTexture] = deviceId;
  });
  sync.deviceIdToVideoMapCloudRplay.update([&](auto& map) {
    auto found = map.find(deviceId);
    if (found == map.end()) return;
    auto& cells = found->second;
    if (channel >= 0 && static_cast<size_t>(channel) < cells.size() && cells[static_cast<size_t>(channel)] == oldTexture)
      cells[static_cast<size_t>(channel)] = newTexture;
    else
      std::replace(cells.begin(), cells.end(), oldTexture, newTexture);
  });
}

void AppCloudPlayLogic::onFileEvent(int64_t handle, const std::string& name, const EncodableList& event) {
  const auto split = cloud_play::splitCloudFileEvent(name);
  const auto entry = split ? entryOfHandle(handle) : nullptr;
  if (!entry) return;
  const std::string deviceId = entry->id();
  const auto& [kind, fileName] = *split;
  const auto* timeline = state().timelineRecordings.find(deviceId);
  if (!timeline) return;
  const auto found = std::find_if(timeline->begin(), timeline->end(),
                                  [&](const auto& item) { return item.fileName == fileName; });
  if (found == timeline->end()) return;
  if (kind == "CloudFileLoadProgress" || kind == "CloudFileLoadDone" || kind == "CloudFileLoadBreak") {
    onLoadEvent(deviceId, kind, fileName, event);
    return;
  }
  if (!runtime_.isCurrentFileEvent(deviceId, fileName)) return;
  if (kind == "CloudFilePlayProgress") {
    const auto raw = numberOf(event, 2);
    if (!raw) return;
    const int* current = state().devicePlayProgress.find(deviceId);
    const int second = widgets::normalizeReplayTimelineProgress(
        *found, current ? std::optional<int>(*current) : std::nullopt, static_cast<int64_t>(*raw),
        runtime_.seekOffset(deviceId), widgets::ReplayProgressPreference{true, true});
    state().devicePlayProgress.put(deviceId, second);
  } else if (kind == "CloudFilePlayEnd") {
    // A picture-only message has nothing to play: the replay goes on with the next entry
    // that has, and ends where none follows.
    const auto next = std::find_if(std::next(found), timeline->end(), [](const auto& entry) { return !entry.previewOnly; });
    if (next == timeline->end()) {
      runtime_.clear(deviceId, false);
      core::launch(switchPauseSingleDevice(deviceId, false), "cloud replay pause at the end");
    } else if (const auto* control = state().deviceControlStates.find(deviceId);
               control && *control && (*control)->isPlaying.value()) {
      // Only while playing: a paused device stays at the end of its file.
      const auto& devices = deviceLogic.state().devices.value();
      const auto model = std::find_if(devices.begin(), devices.end(),
                                      [&](const auto& device) { return device && device->id == deviceId; });
      if (model != devices.end()) core::launch(startCloudRecordPlay(*model, *next, 0), "cloud replay next entry");
    }
  }
}

void AppCloudPlayLogic::onLoadEvent(const std::string& deviceId, const std::string& kind, const std::string& fileName,
                                    const EncodableList& event) {
  if (_isCanceledCacheFile(deviceId, fileName)) return;
  bool stop = false;
  bool found = false;
  bool loadedWhole = false;
  std::string downloading;
  state().timelineRecordings.update([&](auto& map) {
    auto list = map.find(deviceId);
    if (list == map.end()) return;
    auto entry = std::find_if(list->second.begin(), list->second.end(),
                              [&](const auto& item) { return item.fileName == fileName; });
    if (entry == list->second.end()) return;
    found = true;
    const double loaded = numberOf(event, 2).value_or(0), total = numberOf(event, 3).value_or(0);
    if (kind == "CloudFileLoadProgress") {
      entry->downloadProgress = cloud_play::cacheDisplayProgress(total > 0 ? loaded / total : 0);
    } else if (kind == "CloudFileLoadDone") {
      if (loaded > 0) {
        entry->downloadProgress = 1.0;
        entry->isDownload = true;
        loadedWhole = true;
      }
      state().currentDownloadFileName[deviceId] = "";
      if (const auto seconds = numberOf(event, 4); seconds && *seconds > 0) {
        entry->endTime = entry->startTime + static_cast<int>(*seconds);
        entry->duration = static_cast<int>(*seconds);
      }
    } else {
      KQLog::debug("云存文件下载中断 : " + fileName);
      entry->downloadProgress = -1;
      stop = runtime_.isCurrentFileEvent(deviceId, fileName) && _isDeviceCloudReplayPlaying(deviceId);
    }
    // Another file that was downloading shows no progress any more, unless it finished.
    const std::string previous = state().currentDownloadFileName[deviceId];
    if (!previous.empty() && previous != fileName)
      for (auto& other : list->second)
        if (other.fileName == previous && other.downloadProgress != 1.0) other.downloadProgress = 0;
    auto& progress = state().currentDownloadProgress[deviceId];
    if (!progress) progress = std::make_shared<core::Rx<double>>(0.0);
    progress->set(entry->downloadProgress);
    downloading = !entry->isDownload && entry->downloadProgress >= 0 ? fileName : std::string();
  });
  state().currentDownloadFileName[deviceId] = downloading;
  if (!found) return;
  const bool standalone = _isStandaloneCacheOperation(deviceId);
  if (kind == "CloudFileLoadDone") {
    if (loadedWhole) {
      _updateCacheMessageState(deviceId, "CacheRecordSourceFinished", fileName);
      if (standalone)
        _completeStandaloneCacheOperation(deviceId, shell::trParams("缓存完成 @done/@total", {{"done", "1"}, {"total", "1"}}));
    } else if (standalone) {
      _setCacheOperationStatus(deviceId, false, shell::trKey("缓存失败"));
      _panelControlState.operationIsExportByMainId.erase(deviceId);
    }
    return;
  }
  if (kind != "CloudFileLoadBreak") return;
  _updateCacheMessageState(deviceId, "CacheRecordSourceCanceled", fileName);
  if (!stop) {
    if (standalone) {
      _setCacheOperationStatus(deviceId, false, shell::trKey("操作已取消"));
      _panelControlState.operationIsExportByMainId.erase(deviceId);
    }
    return;
  }
  const auto& devices = deviceLogic.state().devices.value();
  const auto model = std::find_if(devices.begin(), devices.end(),
                                  [&](const auto& device) { return device && device->id == deviceId; });
  if (model != devices.end())
    core::launch(stopPlayCloudRecord(*model), "cloud replay stop after a broken load");
  else
    _clearCloudReplayRuntimeState(deviceId, false);
  (void)core::Snack::show(shell::trKey("云回放播放地址无效或录像不存在，已停止播放。"), shell::trKey("提示"));
}

bool AppCloudPlayLogic::_isDeviceCloudReplayPlaying(const std::string& deviceId) const {
  if (const auto* control = state().deviceControlStates.find(deviceId); control && *control)
    if ((*control)->isPlaying.value()) return true;
  if (!runtime_.playingFileName(deviceId).empty()) return true;
  const auto* cells = sync().deviceIdToVideoMapCloudRplay.find(deviceId);
  return cells && std::any_of(cells->begin(), cells->end(), [](int64_t texture) { return texture > 0; });
}

void AppCloudPlayLogic::_clearCloudReplayRuntimeState(const std::string& deviceId, bool keepRequestedFile,
                                                      std::optional<int64_t> textureId) {
  auto& sync = this->sync();
  if (keepRequestedFile)
    (void)sync.preserveReplayControlStateForSourceSwitch(kCloudMode, deviceId);
  else
    sync.discardReplayControlStateForSourceSwitch(kCloudMode, {deviceId});
  std::set<int64_t> textures;
  if (const auto* cells = sync.deviceIdToVideoMapCloudRplay.find(deviceId))
    for (int64_t texture : *cells)
      if (texture > 0) textures.insert(texture);
  if (textureId && *textureId > 0) textures.insert(*textureId);
  for (const auto& [texture, owner] : sync.videoToDeviceMap.value())
    if (owner == deviceId) textures.insert(texture);
  for (int64_t texture : textures) sync.removeVideoMapping(texture, kCloudMode);
  sync.videoToDeviceMap.update([&](auto& map) {
    std::erase_if(map, [&](const auto& item) { return item.second == deviceId || textures.count(item.first); });
  });
  sync.deviceIdToVideoMapCloudRplay.remove(deviceId);
  state().textureIds.update([&](auto& ids) {
    for (int64_t& id : ids)
      if (textures.count(id)) id = -1;
  });
  if (!keepRequestedFile) {
    auto control = state().deviceControlStates.find(deviceId) ? *state().deviceControlStates.find(deviceId) : nullptr;
    if (!control) control = std::make_shared<player_binding::VideoControlState>();
    control->isPlaying.set(false);
    control->isListening.set(false);
    state().deviceControlStates.put(deviceId, control);
  }
  runtime_.clear(deviceId, keepRequestedFile);
}

}  // namespace pages
