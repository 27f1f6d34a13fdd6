// The cloud playback tab's controller: the tab's state, its two faces for the views,
// the replay bookkeeping and the sound, and the player's cloud event channel. The
// controller owns the event stream, so no event reaches it after it closes; every await
// is guarded. Registered for the video sync service's pause of the tab in the
// background (IReplayPauseControl, tag "AppCloudPlayState"), and for the main
// window's frame (ICloudPlayControl, untagged) until it closes.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/clock.h"
#include "core/result.h"
#include "core/super_put_controller.h"
#include "engine/encodable_value.h"
#include "pages/app_cloud_play/app_cloud_play_state.h"
#include "pages/app_cloud_play/cloud_cache_batch.h"
#include "pages/app_cloud_play/cloud_play_mixins.h"
#include "pages/app_cloud_play/cloud_replay_audio.h"
#include "pages/app_cloud_play/cloud_replay_command_result.h"
#include "pages/app_cloud_play/cloud_day_messages.h"
#include "pages/app_cloud_play/cloud_record_status.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"
#include "pages/app_cloud_play/cloud_replay_runtime.h"
#include "pages/services/page_controls.h"
#include "widgets/file_panel/file_panel_adapter.h"
#include "widgets/file_panel/file_panel_control_state.h"
#include "widgets/file_panel/native_export_moves.h"
#include "widgets/file_panel/replay_timeline_load_policy.h"
#include "widgets/services/replay_pause_control.h"

namespace engine {
class EventStream;
}
namespace model {
class DeviceDesktop;
}
namespace player_binding {
class AppPlayerDesktop;
}
namespace widgets {
class DeviceVideoSyncService;
}

namespace pages {

// The player's cloud mode, which is also the video sync service's cloud type.
inline constexpr int kCloudMode = 2;

namespace cloud_play {
class CloudBatchPage;
}

class AppCloudPlayLogic final : public core::SuperPutController<AppCloudPlayState>,
                                public CloudVideoPanelLogic,
                                public CloudDeviceListLogic,
                                public widgets::IReplayPauseControl,
                                public ICloudPlayControl {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppCloudPlayLogic";

  // The device-list controller and the video sync service must be registered already.
  explicit AppCloudPlayLogic(player_binding::AppPlayerDesktop* player = nullptr);
  ~AppCloudPlayLogic() override;

  // After the page's first frame: waits for the main player's start, then subscribes
  // to the cloud event channel and sets the cloud layout.
  QCoro::Task<void> onReady();
  // Keeps textureIds, deviceControlStates and the timelines; drops the runtime maps and
  // the event stream.
  void onClose() override;

  // Replay. A start of the device supersedes the ones before it; a stop ends them.
  QCoro::Task<cloud_play::CloudReplayCommandResult> startCloudRecordPlayWithResult(
      std::shared_ptr<model::DeviceModel> device, widgets::RecordFileTimeline entry, int playPosSec,
      std::optional<int> requestedTimelineOffsetSec = std::nullopt);
  // The same; a failure the user should know of shows a snack message.
  QCoro::Task<bool> startCloudRecordPlay(std::shared_ptr<model::DeviceModel> device, widgets::RecordFileTimeline entry,
                                         int playPosSec);
  QCoro::Task<void> stopPlayCloudRecord(std::shared_ptr<model::DeviceModel> device);
  // Sound of the cells.
  QCoro::Task<void> toggleAudioListen(int64_t textureId, bool on) { return audio_->toggleAudioListen(textureId, on); }
  QCoro::Task<bool> setAudioVolume(int64_t textureId, int volume) { return audio_->setAudioVolume(textureId, volume); }
  int getAudioVolume(int64_t textureId) const { return audio_->getAudioVolume(textureId); }
  // The AI command's play and stop of a device's cloud replay: plays the recording at
  // `playTime` (local time), loading the day's timeline by `policy` first; stops the
  // device's replay and, when asked, removes it from the selection.
  QCoro::Task<cloud_play::CloudReplayCommandResult> playDeviceCloudReplayAt(std::shared_ptr<model::DeviceModel> device,
                                                                            QDateTime playTime,
                                                                            widgets::ReplayTimelineLoadPolicy policy);
  QCoro::Task<cloud_play::CloudReplayCommandResult> stopDeviceCloudReplay(std::shared_ptr<model::DeviceModel> device,
                                                                          bool unselect);
  // The commands' parts (app_cloud_play_command.cpp): removes the device from the
  // selection (false when it was not selected); the finder, ranges and day of the
  // replay commands (pages/common/replay_timeline_lookup.h).
  bool _unselectCloudReplayDevice(const model::DeviceModel& device);
  static std::optional<widgets::RecordFileTimeline> _findCloudReplayTimelineFileAt(
      const std::vector<widgets::RecordFileTimeline>& entries, int secondOfDay);
  static nlohmann::ordered_json _cloudReplayTimelineRanges(const std::vector<widgets::RecordFileTimeline>& entries);
  static bool _isSameReplayDate(const QDateTime& a, const QDateTime& b);
  // The AI command's sound of a device whose cloud replay plays (enabled and volume
  // each when given).
  QCoro::Task<cloud_play::CloudReplayCommandResult> applyDeviceCloudReplayAudioForAi(
      std::shared_ptr<model::DeviceModel> device, std::optional<bool> enabled, std::optional<int> volumePercent);

  // The day lists (app_cloud_play_status.cpp).
  bool shouldRequestCloudMessageTimeline(const model::DeviceModel& device) const;
  bool hasUnverifiedMessageSummary(const std::string& deviceId) const;
  // The device list's cloud record status of the device, from its entries of the
  // selected day and its kept messages.
  void refreshCloudRecordStatusFromLoadedData(const std::string& deviceId);

  // The day timelines (app_cloud_play_day_load.cpp).
  // Whether the day is the local today (of the app's clock).
  static bool isToday(const QDate& day);
  // The device's AOV records and event messages of the day, kept per day until forced.
  QCoro::Task<cloud_play::Messages> dealGetAovCloudVideoOneDay(std::string deviceId, QDate day, int cycleDays,
                                                               bool force);
  // Fetches the device's day from the sources that apply and rebuilds its timelines.
  // Today is always fetched afresh; a forced load empties the timelines first.
  QCoro::Task<void> updateSingleDeviceCloudRecordings(std::shared_ptr<model::DeviceModel> device, QDate day,
                                                      bool forceRefresh = false);
  // The day's entries from what is kept and what is cached on disk.
  QCoro::Task<void> generateCloudRecordTimelineFiles(std::shared_ptr<model::DeviceModel> device, QDate day);
  // Whether a summary day really holds anything (fetched afresh); the calendar mark
  // of the day follows the answer.
  QCoro::Task<bool> validateCloudSummaryDate(std::shared_ptr<model::DeviceModel> device, QDate day);
  // Starts the load of the selected day for every selected device; a device with
  // nothing to load gets empty timelines at once.
  void refreshAllDeviceCloudRecordings();
  // The legend's category filter.
  bool isCloudReplayCategoryVisible(int category) const;
  void toggleCloudReplayCategory(int category);
  void setImageMessageTimelineVisible(bool visible);

  bool isDeviceSelected(const std::string& deviceId) const;
  // The lowest free colour slot (0..3) of a selected device; kept while it has one.
  int assignDeviceColorIndex(const std::string& deviceId);
  std::string currentCloudReplayPlayingFileName(const model::DeviceModel& device) const;
  std::optional<std::string> getDevNameBytxtId(int64_t textureId) const;
  QCoro::Task<bool> switchPause(std::string deviceId, bool pause, int64_t channel);
  // The speed of the device the cell shows; the cells take it while the cloud tab is in front.
  QCoro::Task<void> setCloudReplaySpeed(int64_t textureId, double speed);
  // IReplayPauseControl.
  std::vector<std::shared_ptr<model::DeviceModel>> selectedDevices() const override;
  QCoro::Task<void> switchPauseSingleDevice(std::string deviceId, bool play) override;
  // ICloudPlayControl: the tab bar's refresh of the day marks as the tab opens.
  QCoro::Task<void> updateAllCloudSearchDate() override;
  pages::VideoCacheTasks cloudCacheTasks() const override;

  // The player's cloud events ([handle, name, payload…]).
  QCoro::Task<void> _onCommandListener(engine::EncodableValue event);
  // A cache event: the file's bookkeeping, its timeline entry, the batch file's result
  // and the panel's status (app_cloud_play_cache.cpp).
  void _onCacheRecordSourceEvent(const engine::EncodableList& event);
  // The tab's control state says playing, or a file plays, or a cell shows the device.
  bool _isDeviceCloudReplayPlaying(const std::string& deviceId) const;
  void _clearCloudReplayRuntimeState(const std::string& deviceId, bool keepRequestedFile = false,
                                     std::optional<int64_t> textureId = std::nullopt);

  // The first address of each extra channel of an AOV entry, once.
  static std::vector<std::string> _appendCachedAovChannelUrls(const widgets::RecordFileTimeline& entry,
                                                              std::vector<std::string> urls);
  // What the player is given: the extra channels and the merge of an AOV entry, the
  // desktop's one-address choice. A merge that cannot read or write fails.
  static core::Result<std::vector<std::string>> _prepareCloudReplaySourceUrls(const widgets::RecordFileTimeline& entry,
                                                                              std::vector<std::string> urls, bool isAov,
                                                                              bool useFfmpeg);

  // The timeline's and the agent's replay at a moment (app_cloud_play_click.cpp).
  // The offset into the entry at which its replay can start now; none for a preview-only
  // entry, or for a moment of the file now playing that is not loaded yet.
  QCoro::Task<std::optional<int>> resolveCloudTimelineClickOffset(std::shared_ptr<model::DeviceModel> device,
                                                                  widgets::RecordFileTimeline entry, int offset);
  // Selects the device for the agent's replay (its colour and its marks with a refresh);
  // a failure when the selection is full. None when it is selected now.
  std::optional<cloud_play::CloudReplayCommandResult> _ensureCloudReplayDeviceSelected(
      std::shared_ptr<model::DeviceModel> device);

  // The covers (app_cloud_play_covers.cpp). One second after a replay started on a cell,
  // the player's snapshot of it becomes the device's (or NVR channel's) cloud cover.
  void updateCloudCover(std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle, int64_t channel);
  // The message's picture as the cover: its local copy, else the first address found
  // (and for a unified-cloud file the unified cover when that one fails); only a whole
  // picture replaces the cover.
  QCoro::Task<void> _updateCloudCoverFromMessage(std::shared_ptr<model::DeviceDesktop> desktop,
                                                 std::shared_ptr<model::MessageModel> message, int channel);
  // The channel whose cover the addresses show: 0 unless an NVR's address names one.
  static int _cloudCoverChannelForPlaybackUrls(const model::DeviceDesktop& desktop, const std::vector<std::string>& urls);

  // The cache bookkeeping (app_cloud_play_cache_state.cpp).
  // The signed-in user's cloud cache folder into `recordDir`; the player, when started,
  // is told the user's folders.
  QCoro::Task<void> refreshCloudStorageDirectory() override;
  // A file started again reports again after a cancel.
  void _allowCacheFileCallbacks(const std::string& deviceId, const std::string& fileName);
  void _markCanceledCacheFiles(const std::string& deviceId, const std::vector<std::string>& names);
  bool _isCanceledCacheFile(const std::string& deviceId, const std::string& fileName) const;
  // Moves the file between the device's sets of files being cached and cached.
  void _updateCacheMessageState(const std::string& deviceId, const std::string& event, const std::string& fileName);
  void _setCacheOperationStatus(const std::string& mainId, bool busy, const QString& text);
  void _completeStandaloneCacheOperation(const std::string& mainId, const QString& text, bool clearOperationType = true);
  // A single-file cache or export runs (no batch of the device).
  bool _isStandaloneCacheOperation(const std::string& mainId) const;
  // The cache and export of one recording (app_cloud_play_cache.cpp): the player takes
  // the job, the cache events tell how it ends. A device with a file in progress, or
  // without a player slot, is refused with a snack unless `silentIfBusy`.
  QCoro::Task<bool> cacheRecordSourceM(std::shared_ptr<model::DeviceModel> device, std::string fileName,
                                       bool silentIfBusy = false);
  // An MP4 of the recording in `folder`; a folder the player cannot write to gets the
  // file through a temporary ASCII path moved at the export's end.
  QCoro::Task<bool> exportRecordSourceM(std::shared_ptr<model::DeviceModel> device, std::string fileName,
                                        std::string folder, bool silentIfBusy = false);
  // A batch of one device, one file after the other as the device's one cache-download
  // task ("cloud_cache_download_" + id), through the file panel's shared batch run:
  // files already cached count as done when caching, a 4G camera asks at every 100 MiB,
  // a failed file asks what next; ends with "缓存完成 @done/@total", "导出完成 …" or
  // "操作已取消". Refused without a word while the device runs a batch or its task.
  QCoro::Task<void> runDeviceCacheDownloadTaskM(std::shared_ptr<model::DeviceModel> device,
                                                std::vector<widgets::RecordFileTimeline> files, bool isExport,
                                                std::string exportFolder);
  // The batch's questions (tests answer them).
  cloud_play::CloudBatchQuestions batchQuestions = cloud_play::defaultCloudBatchQuestions();
  // The size of the device's cached copy of the file; 0 when none or unreadable.
  int64_t _resolveCloudBatchDownloadedBytes(const std::string& deviceId, const std::string& fileName) const;
  // Stops the device's caching: its files' late events are ignored from now on.
  QCoro::Task<void> cancelDeviceCacheDownloadTaskM(std::shared_ptr<model::DeviceModel> device);
  // Deletes the cached copy; true also when there is none.
  QCoro::Task<bool> deleteCachedFileM(std::shared_ptr<model::DeviceModel> device, std::string fileName);
  // Shows the cached copy selected in the file manager.
  QCoro::Task<widgets::CachedFileRevealResult> revealCachedFileM(std::shared_ptr<model::DeviceModel> device,
                                                                 std::string fileName);
  // The device's player slot for caching: its client handle, else its temporary number
  // (taken once from the process-wide counter).
  int64_t cachePlayerSlot(const std::string& deviceId);
  std::optional<std::string> _resolveCloudCacheEventDeviceId(int64_t slot) const;
  // The entry of the file (the device's first, then any device's) shows the progress.
  void _updateCachedTimelineFiles(const std::string& fileName, const std::string& deviceId, double progress,
                                  bool clearActiveName = false, bool doneDownload = false);
  // Completes the device's open batch file when the event is for it.
  void _notifyBatchFileStatusByMessage(const std::string& deviceId, const std::string& fileName, bool success);
  // Shared with the file panel.
  widgets::ReplayTimelineFilePanelControlState& panelControlState() { return _panelControlState; }

  cloud_play::CloudReplayRuntime& runtime() { return runtime_; }
  bool subscribed() const { return stream_ != nullptr; }

 private:
  friend class CloudDeviceListLogic;  // the mixins' operations run on this controller
  friend class CloudVideoPanelLogic;
  friend class cloud_play::CloudBatchPage;  // the batch's steps on this controller
  widgets::DeviceVideoSyncService& sync() const;
  cloud_play::CloudDataOfDevice knownCloudData(const std::string& deviceId) const;
  std::shared_ptr<model::DeviceModel> listedDevice(const std::string& deviceId) const;
  cloud_play::CloudDayMessageSources messageSources() const;
  cloud_play::CachedCopies cachedCopies(const std::string& deviceId, const QDate& day) const;
  // The groups of a day may come from the unite branch unless the messages already ask it.
  bool mayUseUniteBranch(const model::DeviceModel& device, bool messageSources) const;
  void _clearCloudReplayTimelineCache(const std::string& deviceId, const QDate& day);
  void _applyCloudReplayTimelineFilter();
  std::optional<int64_t> clientHandleOf(const std::string& deviceId) const;
  cloud_play::CloudAudioPorts audioPorts();
  void onPlayOk(int64_t handle, int64_t texture, int64_t position, int64_t channel);
  void onFileEvent(int64_t handle, const std::string& name, const engine::EncodableList& event);
  void onTextureChanged(int64_t handle, int64_t oldTexture, int64_t newTexture, int64_t channel);
  void onLoadEvent(const std::string& deviceId, const std::string& kind, const std::string& fileName,
                   const engine::EncodableList& event);

  // The cache steps (app_cloud_play_cache.cpp).
  QCoro::Task<bool> _cacheOrExportCloudRecordSource(std::shared_ptr<model::DeviceModel> device, std::string fileName,
                                                    bool isExport, bool silentIfBusy, std::string exportFileName);
  QCoro::Task<bool> sendCacheJob(int64_t slot, bool useFfmpeg, std::string source, std::string target);
  void _finishPendingNativeExportMove(const std::string& deviceId, std::string fileName);
  void _cleanupPendingNativeExportMove(const std::string& deviceId);
  QCoro::Task<void> _cancelCacheRecordSourceForDevice(std::string deviceId);
  void finishSingleOperation(const std::string& deviceId, bool isExport);

  // The steps of a start (app_cloud_play_start.cpp).
  struct StartRun;
  bool aborted(const StartRun& run) const;
  QCoro::Task<bool> startIfCurrent(const StartRun& run, int offset, int modeFlag, std::string sourceKey,
                                   std::vector<std::string> urls, int streamCount = 1, std::string localPath = {});
  // What the AOV address lookups ask for with a model: it and the next entries of its day.
  std::optional<std::vector<std::shared_ptr<model::CloudVideoGroupModel>>> aovGroupWindow(
      const std::shared_ptr<model::CloudVideoGroupModel>& group) const;
  std::optional<AppCloudPlayState::Messages> aovMessageWindow(const std::shared_ptr<model::MessageModel>& message) const;
  QCoro::Task<std::vector<std::string>> resolveCloudRecordUrls(const widgets::RecordFileTimeline& entry,
                                                               bool refresh = false);
  // The addresses forgotten and looked up again after the player could not open them.
  QCoro::Task<std::vector<std::string>> _refreshCloudRecordUrlsAfterOpenFailure(const model::DeviceModel& device,
                                                                                const widgets::RecordFileTimeline& entry);
  // An event video cached with its channels as separate streams is deleted, so that
  // it is fetched again as the player now reads it.
  QCoro::Task<void> _invalidateLegacyMultiSourceCloudCache(std::string deviceId, widgets::RecordFileTimeline entry);
  cloud_play::CloudReplayCommandResult _cloudReplayUrlNotFoundFailure(const model::DeviceModel& device,
                                                                      const widgets::RecordFileTimeline& entry) const;
  QCoro::Task<cloud_play::CloudReplayCommandResult> startResolved(StartRun& run);
  cloud_play::CloudReplayCommandResult startFailed(const StartRun& run, const char* code = "cloud_replay_start_failed");
  cloud_play::CloudReplayCommandResult startCancelled(const StartRun& run) const;
  cloud_play::CloudReplayCommandResult startSucceeded(const StartRun& run, const std::string& sourceKey);

  player_binding::AppPlayerDesktop& player_;
  cloud_play::CloudReplayRuntime runtime_;
  widgets::ReplayTimelineFilePanelControlState _panelControlState;
  std::set<std::string> _deviceBatchRunningMainIds;
  widgets::NativeExportMoves exportMoves_{_panelControlState};
  std::map<std::string, std::set<std::string>> _canceledCacheFilesByDevice;
  std::unique_ptr<engine::EventStream> stream_;
  std::vector<core::TimerHandle> coverDelays_;  // cancelled at close
  std::unique_ptr<cloud_play::CloudReplayAudio> audio_;
};

}  // namespace pages
