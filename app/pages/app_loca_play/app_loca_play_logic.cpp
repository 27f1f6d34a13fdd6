#include "pages/app_loca_play/app_loca_play_logic.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <iostream>

#include "core/coro.h"
#include "core/service_locator.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_batch_download.h"
#include "pages/app_loca_play/local_play_service_ports.h"
#include "pages/app_loca_play/local_record_cache.h"
#include "pages/app_loca_play/local_record_types.h"
#include "pages/app_loca_play/local_replay_audio.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "pages/app_loca_play/local_video_panel_handlers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/player_event_channels.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/main_player_start.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_loca_play_logic {

constexpr int kRecordMode = 1;  // the player's device-recording mode

widgets::AppDeviceLogic& registeredDeviceLogic() { return core::Locator::global().find<widgets::AppDeviceLogic>(); }

widgets::DeviceVideoSyncService& syncService() {
  auto& locator = core::Locator::global();
  if (auto* sync = locator.tryFind<widgets::DeviceVideoSyncService>()) return *sync;
  return locator.put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
}

bool samePath(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  const QString left = QFileInfo(QString::fromStdString(a)).absoluteFilePath();
  return left == QFileInfo(QString::fromStdString(b)).absoluteFilePath();
}

}  // namespace app_loca_play_logic

using namespace app_loca_play_logic;

AppLocalPlayLogic::AppLocalPlayLogic(player_binding::AppPlayerDesktop* player)
    : LocalDeviceListLogic(registeredDeviceLogic()),
      appDeviceLogic(deviceLogic),
      player_(player ? *player : player_binding::AppPlayerDesktop::instance()) {
  onInit();
  auto& sync = syncService();
  state().syncService = &sync;
  lists_ = std::make_unique<local_play::LocalRecordLists>(
      state(), player_,
      [this](const std::string& deviceId, const std::string& path) { return _isLocalCacheFileInUse(deviceId, path); });
  engine_ = std::make_unique<local_play::LocalReplayEngine>(state(), appDeviceLogic, player_, replayPorts());
  // The file-state part of the timeline files (over _panelControlState and the state's
  // timelineRecordings, currentDownloadProgress and currentDownloadFileName) is the
  // cache part's.
  cache_ = std::make_unique<LocalRecordCache>(local_play::recordCachePortsOf(appDeviceLogic, player_, sync, *engine_),
                                              local_play::cacheReadinessPortsOf(appDeviceLogic), state(),
                                              _panelControlState);
  cache_->shareReplayFields(engine_->_playbackCacheFileByDevice, engine_->timelineChannel);
  batch_ = std::make_unique<LocalBatchDownload>(*cache_, state(), _panelControlState,
                                                local_play::batchPortsOf(appDeviceLogic),
                                                [this](const std::string& mainId) -> CacheDevice {
                                                  const auto desktop = appDeviceLogic.getDModelById(mainId);
                                                  return desktop ? desktop->ownDeviceModel() : nullptr;
                                                });
  audio_ = std::make_unique<local_play::LocalReplayAudio>(
      state(), sync, sync,
      local_play::LocalAudioPorts::fromServices(
          appDeviceLogic, player_,
          [this](const widgets::NvrCompatibleInfo& info) { return lists_->_isDeviceLocalReplayPlaying(info); }));
  local_play::LocalPanelReplayPorts panelReplay;
  panelReplay.switchPause = [this](std::string deviceId, bool pause, int slot) {
    return engine_->switchPause(std::move(deviceId), pause, slot);
  };
  panelReplay.setReplaySpeed = [this](int64_t textureId, double speed) {
    return engine_->setReplaySpeed(textureId, speed);
  };
  panelReplay.toggleRecordingM = [this](int64_t textureId, bool recording) {
    engine_->toggleRecordingM(textureId, recording);
  };
  panel_ = std::make_unique<local_play::LocalVideoPanelHandlers>(state(), player_, sync, appDeviceLogic, *audio_,
                                                                 std::move(panelReplay));
  // initPut of the video panel's face, then of the device list's.
  lazyPut<LocalVideoPanelLogic>(static_cast<LocalVideoPanelLogic&>(*this));
  lazyPut<LocalDeviceListLogic>(static_cast<LocalDeviceListLogic&>(*this));
  lazyPut<widgets::IReplayPauseControl>(static_cast<widgets::IReplayPauseControl&>(*this));
}

AppLocalPlayLogic::~AppLocalPlayLogic() = default;

local_play::LocalReplayPorts AppLocalPlayLogic::replayPorts() {
  local_play::LocalReplayPorts ports;
  ports.isCacheTaskRunning = [this](const std::string& deviceId) {
    return cache_->isDeviceCacheTaskRunning(deviceId, appDeviceLogic.getNvrCompatibleInfoById(deviceId).mainId);
  };
  ports.applyAudioAvailability = [this](const std::string& deviceId, std::optional<int64_t> texture) {
    local_play::LocalReplayAudio::TextureIds cells;
    if (texture) cells = std::vector<int64_t>{*texture};
    core::launch(audio_->_applyReplayAudioAvailabilityForDeviceId(deviceId, std::move(cells)), "local replay sound");
  };
  ports.updateRecordCover = [this](std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle, int64_t channel) {
    lists_->updateRecordCover(std::move(desktop), handle, channel);
  };
  ports.onCacheEvent = [this](const engine::EncodableList& event) { cache_->handleCacheEvent(event); };
  ports.onFileLoadEvent = [this](const std::string& deviceId, const std::string& event, const std::string& fileName,
                                 const engine::EncodableList& items) {
    const widgets::NvrCompatibleInfo info = appDeviceLogic.getNvrCompatibleInfoById(deviceId);
    const auto desktop = info.dskmodel ? info.dskmodel : appDeviceLogic.getDModelById(info.mainId);
    if (!desktop) return;
    cache_->handlePlaybackCacheEvent(event, items, desktop->ownDevice(), info, fileName);
  };
  ports.refreshLocalStorageDirectory = [this] { return refreshLocalStorageDirectory(); };
  ports.assignDeviceColorIndex = [this](const std::string& deviceId) {
    for (const auto& device : state().selectedDevices.value()) {
      if (!device || widgets::nvrCompatibleInfoOf(*device).deviceId != deviceId) continue;
      lists_->assignDeviceColorIndex(*device);
      break;
    }
    const int* slot = state().deviceColorIndices.find(deviceId);
    return slot ? *slot : 0;
  };
  ports.fetchDeviceRecordingDates = [this](std::shared_ptr<model::DeviceModel> device) {
    return fetchDeviceRecordingDates(std::move(device));
  };
  ports.deviceData = [this](const model::DeviceModel& device) {
    return local_play::LocalRecordLists::_localReplayDeviceData(appDeviceLogic.getNvrCompatibleInfo(device));
  };
  return ports;
}

QCoro::Task<void> AppLocalPlayLogic::onReady() { co_await initePlayer(); }

QCoro::Task<void> AppLocalPlayLogic::initePlayer() { return engine_->initePlayer(); }

bool AppLocalPlayLogic::subscribed() const { return engine_->subscribed(); }

void AppLocalPlayLogic::onClose() {
  // The batch first (nothing starts the next file), then the cache (size watches, the
  // panel's state, export moves), then the event stream and the cover delays.
  batch_->stop();
  cache_->close();
  engine_->close();
  _panelControlState.clear();
  lists_->close();
  closeDeviceList();
  SuperPutController::onClose();
}

void AppLocalPlayLogic::refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) {
  if (!device) return;
  auto* registered = core::Locator::global().tryFind<AppLocalPlayLogic>();
  AppLocalPlayLogic& logic = registered ? *registered : *this;
  core::launch(logic.loadDeviceRecordings(device), "device recordings load");
  core::launch(logic.fetchDeviceRecordingDates(device), "device recording days");
}

QCoro::Task<void> AppLocalPlayLogic::fetchDeviceRecordingDates(std::shared_ptr<model::DeviceModel> device) {
  if (device) lists_->fetchDeviceRecordingDates(*device);
  co_return;
}

QString AppLocalPlayLogic::localReplayRecordTypeName(int type) const {
  return local_play::localReplayRecordTypeName(type);
}

QRgb AppLocalPlayLogic::getFileTypeColor(int type) const { return local_play::localRecordTypeColor(type); }

QCoro::Task<void> AppLocalPlayLogic::refreshLocalStorageDirectory() {
  auto self = core::guard(this);
  auto* list = core::Locator::global().tryFind<widgets::AppDeviceLogic>();
  if (!list) co_return;
  auto reading = list->getRecordLocalDir(false);
  const core::Result<std::string> folder = co_await std::move(reading);
  CORE_GUARD_OR_RETURN(self);
  if (folder.ok()) state().recordDir = *folder.value;
}

bool AppLocalPlayLogic::_isLocalCacheFileInUse(const std::string& deviceId, const std::string& path) const {
  const auto writing = state().currentDownloadFilePath.find(deviceId);
  return writing != state().currentDownloadFilePath.end() && samePath(writing->second, path);
}

std::vector<std::shared_ptr<model::DeviceModel>> AppLocalPlayLogic::selectedDevices() const {
  return state().selectedDevices.value();
}

QCoro::Task<void> AppLocalPlayLogic::switchPauseSingleDevice(std::string deviceId, bool play) {
  return engine_->switchPauseSingleDevice(std::move(deviceId), play);
}

void AppLocalPlayLogic::_onCommandListener(const engine::EncodableValue& event) { engine_->_onCommandListener(event); }

QCoro::Task<bool> AppLocalPlayLogic::startRecordPlay(std::shared_ptr<model::DeviceModel> device, std::string recordName,
                                                     int offset) {
  return engine_->startRecordPlay(std::move(device), std::move(recordName), offset);
}
QCoro::Task<void> AppLocalPlayLogic::stopRecordPlay(std::shared_ptr<model::DeviceModel> device, int pindex) {
  return engine_->stopRecordPlay(std::move(device), pindex);
}
QCoro::Task<bool> AppLocalPlayLogic::switchPause(std::string deviceId, bool pause, int slot) {
  return engine_->switchPause(std::move(deviceId), pause, slot);
}
QCoro::Task<void> AppLocalPlayLogic::setReplaySpeed(int64_t textureId, double speed) {
  return engine_->setReplaySpeed(textureId, speed);
}
void AppLocalPlayLogic::toggleRecordingM(int64_t textureId, bool recording) {
  engine_->toggleRecordingM(textureId, recording);
}

QCoro::Task<void> AppLocalPlayLogic::toggleAudioListen(int64_t textureId, bool on) {
  return audio_->toggleAudioListen(textureId, on);
}
QCoro::Task<bool> AppLocalPlayLogic::setAudioVolume(int64_t textureId, int volume) {
  return audio_->setAudioVolume(textureId, volume);
}
int AppLocalPlayLogic::getAudioVolume(int64_t textureId) const { return audio_->getAudioVolume(textureId); }
QCoro::Task<void> AppLocalPlayLogic::_applyReplayAudioAvailabilityForDeviceId(std::string replayDeviceId) {
  return audio_->_applyReplayAudioAvailabilityForDeviceId(std::move(replayDeviceId));
}
QCoro::Task<local_play::LocalReplayCommandResult> AppLocalPlayLogic::applyDeviceLocalReplayAudioForAi(
    std::shared_ptr<model::DeviceModel> device, std::optional<bool> enabled, std::optional<int> volumePercent) {
  return audio_->applyDeviceLocalReplayAudioForAi(std::move(device), enabled, volumePercent);
}

std::vector<double> AppLocalPlayLogic::getSpeedList(int64_t textureId) const { return panel_->getSpeedList(textureId); }
void AppLocalPlayLogic::snapshoot(int64_t textureId) { panel_->snapshoot(textureId); }
void AppLocalPlayLogic::enterFullscreen(int playMode, int layoutIndex, std::optional<int64_t> txtId) {
  panel_->enterFullscreen(playMode, layoutIndex, txtId);
}
void AppLocalPlayLogic::handleSpeedChange(int64_t textureId, double speed) { panel_->handleSpeedChange(textureId, speed); }
void AppLocalPlayLogic::handleRecording(int64_t textureId, bool recording) {
  panel_->handleRecording(textureId, recording);
}
QCoro::Task<bool> AppLocalPlayLogic::handleAudioVolumeChange(int64_t textureId, int volume) {
  return panel_->handleAudioVolumeChange(textureId, volume);
}
void AppLocalPlayLogic::handleAudioListen(int64_t textureId, bool on) { panel_->handleAudioListen(textureId, on); }
QCoro::Task<void> AppLocalPlayLogic::handlePlayPause(int64_t textureId, bool play) {
  return panel_->handlePlayPause(textureId, play);
}
QCoro::Task<void> AppLocalPlayLogic::updatePlayerPage(int page, int layoutIndex) {
  return panel_->updatePlayerPage(page, layoutIndex);
}
QCoro::Task<void> AppLocalPlayLogic::handleLayoutChange(player_binding::LayoutMode mode) {
  return panel_->handleLayoutChange(mode);
}
QCoro::Task<void> AppLocalPlayLogic::handleVideoSwap(int from, int to) { return panel_->handleVideoSwap(from, to); }
void AppLocalPlayLogic::handleVideoTap(int position) { panel_->handleVideoTap(position); }

}  // namespace pages
