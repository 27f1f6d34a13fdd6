#include "pages/app_loca_play/app_loca_play_logic.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <iostream>

#include "core/coro.h"
#include "core/service_locator.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_record_types.h"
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
  timelineChannel = 2;
  onInit();
  // The file-state part of the timeline files is built here, over _panelControlState
  // and the state's timelineRecordings, currentDownloadProgress and
  // currentDownloadFileName.
  state().syncService = &syncService();
  lists_ = std::make_unique<local_play::LocalRecordLists>(
      state(), player_,
      [this](const std::string& deviceId, const std::string& path) { return _isLocalCacheFileInUse(deviceId, path); });
  // initPut of the video panel's face, then of the device list's.
  lazyPut<LocalVideoPanelLogic>(static_cast<LocalVideoPanelLogic&>(*this));
  lazyPut<LocalDeviceListLogic>(static_cast<LocalDeviceListLogic&>(*this));
  lazyPut<widgets::IReplayPauseControl>(static_cast<widgets::IReplayPauseControl&>(*this));
}

AppLocalPlayLogic::~AppLocalPlayLogic() = default;

QCoro::Task<void> AppLocalPlayLogic::onReady() { co_await initePlayer(); }

QCoro::Task<void> AppLocalPlayLogic::initePlayer() {
  if (_playerCommandStream || subscribing_) co_return;
  subscribing_ = true;
  auto self = core::guard(this);
  auto& sync = *state().syncService;
  if (!sync.playerInit) {
    // The start-up begins the main player while the login page shows: a tab opened
    // meanwhile waits for that start instead of going without events for good.
    auto starting = shell::startMainPlayer(player_, shell::AppStores::settingsBox(),
                                           QCoreApplication::applicationDirPath().toStdString(), sync.dpi);
    const player_binding::PlayerReply reply = co_await std::move(starting);
    CORE_GUARD_OR_RETURN(self);
    if (!player_binding::isTrue(reply)) {
      subscribing_ = false;
      KQLog::file("本地回放播放器未就绪，未订阅事件", "localPLAY");
      co_return;
    }
    state().syncService->playerInit = true;
  }
  co_await refreshLocalStorageDirectory();
  CORE_GUARD_OR_RETURN(self);
  _playerCommandStream = player_binding::subscribePlayerEvents(
      player_binding::kRecordPlayerEvents, [this](const engine::EncodableValue& event) { _onCommandListener(event); });
  subscribing_ = false;
  const auto layout = state().currentLayoutMode.value();
  auto setting = player_.setLayoutType(kRecordMode, player_binding::indexOf(layout));
  const player_binding::PlayerReply set = co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self);
  if (player_binding::isTrue(set)) {
    state().syncService->currentLayoutMode.put(widgets::DesktopPlayMode::recordPlayMode, layout);
    std::cout << "AppLocalPlayLogic initePlayer is Ready" << std::endl;
  }
}

void AppLocalPlayLogic::onClose() {
  _playerCommandStream.reset();
  for (auto& [deviceId, timer] : _downloadSizeTimers) timer.cancel();
  _downloadSizeTimers.clear();
  _panelControlState.clear();
  _nativeExportMoveRunningMainIds.clear();
  lists_->close();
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
  // The replay part pauses and resumes the device's cells here.
  KQLog::debug("switchPauseSingleDevice " + deviceId + (play ? " play" : " pause"));
  co_return;
}

void AppLocalPlayLogic::_onCommandListener(const engine::EncodableValue& event) {
  const auto* list = event.GetIf<engine::EncodableList>();
  if (!list || list->size() < 2) return;
  // Cache events go to the file-state part, the rest to the replay part.
}

}  // namespace pages
