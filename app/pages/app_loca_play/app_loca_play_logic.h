// The device-recording tab's controller: the tab's state, its two faces for the views
// (the device list's and the video panel's, local_play_mixins.h), the parts that do the
// work, and the player's record event channel. Registered under both faces and for the
// video sync service's pause of the tab in the background (IReplayPauseControl), all
// with the tag "AppLocalPlayState". The controller owns its event stream, so no event
// reaches it after it closes; every await of it and its parts is guarded.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/clock.h"
#include "core/super_put_controller.h"
#include "engine/encodable_value.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_loca_play/local_play_mixins.h"
#include "pages/app_loca_play/local_record_lists.h"
#include "pages/app_loca_play/local_replay_command_result.h"
#include "widgets/file_panel/file_panel_control_state.h"
#include "widgets/file_panel/replay_timeline_load_policy.h"
#include "widgets/services/replay_pause_control.h"

namespace engine {
class EventStream;
}
namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {
class LocalBatchDownload;
class LocalRecordCache;
namespace local_play {
class LocalReplayAudio;
class LocalReplayEngine;
class LocalVideoPanelHandlers;
struct LocalReplayPorts;
}  // namespace local_play

class AppLocalPlayLogic final : public core::SuperPutController<AppLocalPlayState>,
                                public LocalDeviceListLogic,
                                public LocalVideoPanelLogic,
                                public widgets::IReplayPauseControl {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppLocalPlayLogic";

  // The device-list controller must be registered already; a video sync service is
  // made and kept for the process when none is.
  explicit AppLocalPlayLogic(player_binding::AppPlayerDesktop* player = nullptr);
  ~AppLocalPlayLogic() override;

  // After the page's first frame: `initePlayer`.
  QCoro::Task<void> onReady();
  // The replay part's: waits for the main player's start when it is still starting,
  // then the cache folder, the record event channel and the record layout. Subscribes
  // once.
  QCoro::Task<void> initePlayer();
  // Stops a running batch, closes the cache (size watches, panel state, export moves),
  // then ends the event stream and the cover delays and drops the registrations.
  void onClose() override;

  // LocalDeviceListLogic.
  void refreshDeviceRecordings(std::shared_ptr<model::DeviceModel> device) override;
  QCoro::Task<void> fetchDeviceRecordingDates(std::shared_ptr<model::DeviceModel> device) override;
  void removeDeviceRecordingDates(const model::DeviceModel& device) override {
    lists_->removeDeviceRecordingDates(device);
  }
  bool isDeviceSelected(const model::DeviceModel& device) const override { return lists_->isDeviceSelected(device); }
  void assignDeviceColorIndex(const model::DeviceModel& device) override { lists_->assignDeviceColorIndex(device); }

  // The record lists (local_record_lists.h).
  QCoro::Task<bool> loadDeviceRecordings(std::shared_ptr<model::DeviceModel> device) {
    return lists_->loadDeviceRecordings(std::move(device));
  }
  void refreshAllDeviceRecordings() { lists_->refreshAllDeviceRecordings(); }
  std::vector<int> localReplayAvailableRecordTypes() const { return lists_->localReplayAvailableRecordTypes(); }
  void toggleLocalReplayRecordType(int type) { lists_->toggleLocalReplayRecordType(type); }
  bool isLocalReplayRecordTypeVisible(int type) const { return lists_->isLocalReplayRecordTypeVisible(type); }
  QString localReplayRecordTypeName(int type) const;
  QRgb getFileTypeColor(int type) const;
  QRgb getDeviceColorById(const std::string& deviceId) const override { return lists_->getDeviceColorById(deviceId); }
  std::optional<std::string> getDevNameBytxtId(int64_t textureId) const { return lists_->getDevNameBytxtId(textureId); }
  void updateRecordCover(std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle, int64_t channel) {
    lists_->updateRecordCover(std::move(desktop), handle, channel);
  }
  bool _isDeviceLocalReplayPlaying(const widgets::NvrCompatibleInfo& info) const {
    return lists_->_isDeviceLocalReplayPlaying(info);
  }
  local_play::LocalRecordLists& lists() { return *lists_; }

  // The device-recording cache folder into the state's `recordDir`.
  QCoro::Task<void> refreshLocalStorageDirectory();
  // Whether a cache or export of the device writes the file at `path`.
  bool _isLocalCacheFileInUse(const std::string& deviceId, const std::string& path) const;

  // IReplayPauseControl.
  std::vector<std::shared_ptr<model::DeviceModel>> selectedDevices() const override;
  QCoro::Task<void> switchPauseSingleDevice(std::string deviceId, bool play) override;

  // One event of the record channel ([handle, name, payload…]): the replay part
  // dispatches it (cache events to the cache part, file load events to its playback
  // cache, the rest its own).
  void _onCommandListener(const engine::EncodableValue& event);

  // The replay part's operations.
  QCoro::Task<bool> startRecordPlay(std::shared_ptr<model::DeviceModel> device, std::string recordName, int offset);
  QCoro::Task<void> stopRecordPlay(std::shared_ptr<model::DeviceModel> device, int pindex = -1);
  // The offset into the device's recording `fileName` at which a click (or the agent)
  // at `offset` seconds can start it; none when that part of the file now playing is
  // not loaded yet (local_click_offset.h).
  QCoro::Task<std::optional<int>> resolveRecordTimelineClickOffset(std::shared_ptr<model::DeviceModel> device,
                                                                   std::string fileName, int offset);
  QCoro::Task<bool> switchPause(std::string deviceId, bool pause, int slot);
  QCoro::Task<void> setReplaySpeed(int64_t textureId, double speed);
  void toggleRecordingM(int64_t textureId, bool recording);

  // The sound part's operations.
  QCoro::Task<void> toggleAudioListen(int64_t textureId, bool on);
  QCoro::Task<bool> setAudioVolume(int64_t textureId, int volume);
  int getAudioVolume(int64_t textureId) const;
  QCoro::Task<void> _applyReplayAudioAvailabilityForDeviceId(std::string replayDeviceId);
  // The AI command's play and stop of a device's (or an NVR channel's) recording: plays
  // at `playTime` (local time), loading the day's recordings by `policy` first; stops
  // the replay and, when asked, removes the device from the selection.
  QCoro::Task<local_play::LocalReplayCommandResult> playDeviceLocalReplayAt(std::shared_ptr<model::DeviceModel> device,
                                                                            QDateTime playTime,
                                                                            widgets::ReplayTimelineLoadPolicy policy);
  QCoro::Task<local_play::LocalReplayCommandResult> stopDeviceLocalReplay(std::shared_ptr<model::DeviceModel> device,
                                                                          bool unselect = false);
  // Removes the device (a camera or a channel) from the selection; false when it was
  // not selected (app_loca_play_command.cpp).
  bool _unselectLocalReplayDevice(const model::DeviceModel& device);
  QCoro::Task<local_play::LocalReplayCommandResult> applyDeviceLocalReplayAudioForAi(
      std::shared_ptr<model::DeviceModel> device, std::optional<bool> enabled, std::optional<int> volumePercent);

  // LocalVideoPanelLogic: the panel part's handlers.
  std::vector<double> getSpeedList(int64_t textureId) const override;
  void snapshoot(int64_t textureId) override;
  void enterFullscreen(int playMode, int layoutIndex, std::optional<int64_t> txtId) override;
  void handleSpeedChange(int64_t textureId, double speed) override;
  void handleRecording(int64_t textureId, bool recording) override;
  QCoro::Task<bool> handleAudioVolumeChange(int64_t textureId, int volume) override;
  void handleAudioListen(int64_t textureId, bool on) override;
  QCoro::Task<void> handlePlayPause(int64_t textureId, bool play) override;
  QCoro::Task<void> updatePlayerPage(int page, int layoutIndex) override;
  QCoro::Task<void> handleLayoutChange(player_binding::LayoutMode mode) override;
  QCoro::Task<void> handleVideoSwap(int from, int to) override;
  void handleVideoTap(int position) override;

  widgets::ReplayTimelineFilePanelControlState& panelControlState() { return _panelControlState; }
  bool subscribed() const;
  local_play::LocalReplayEngine& replay() { return *engine_; }
  local_play::LocalReplayAudio& audio() { return *audio_; }
  local_play::LocalVideoPanelHandlers& panel() { return *panel_; }
  LocalRecordCache& cache() { return *cache_; }
  LocalBatchDownload& batch() { return *batch_; }

  widgets::AppDeviceLogic& appDeviceLogic;

 private:
  // The replay part's ports over the controller's other parts.
  local_play::LocalReplayPorts replayPorts();

  player_binding::AppPlayerDesktop& player_;
  widgets::ReplayTimelineFilePanelControlState _panelControlState;
  std::unique_ptr<local_play::LocalRecordLists> lists_;
  std::unique_ptr<LocalRecordCache> cache_;
  std::unique_ptr<LocalBatchDownload> batch_;
  std::unique_ptr<local_play::LocalReplayEngine> engine_;
  std::unique_ptr<local_play::LocalReplayAudio> audio_;
  std::unique_ptr<local_play::LocalVideoPanelHandlers> panel_;
};

}  // namespace pages
