// Cache and export of one device recording (a memory-card file or timeline, a cached
// copy, an NVR channel's span): the checks, the device command, the player's transfer,
// the export's ASCII bridge, the cache events that end it, and cancel. The tab's
// controller owns one and forwards its file-panel operations and its record channel's
// cache events here; what belongs to the device session, the player and the NVR replay
// comes through the ports.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <QFile>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/records/record_timeline.h"
#include "engine/encodable_value.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_loca_play/local_cache_readiness.h"
#include "pages/app_loca_play/local_cache_values.h"
#include "pages/app_loca_play/local_download_size_watch.h"
#include "pages/app_loca_play/local_replay_file_state_controller.h"
#include "widgets/file_panel/file_panel_adapter.h"
#include "widgets/file_panel/native_export_moves.h"

namespace model {
class DeviceDesktop;
class RecordFileModel;
}

namespace pages {

// The device a cache event is for.
struct LocalCacheEventTarget {
  CacheDevice device;      // the camera, or the NVR's channel
  CacheDevice mainDevice;  // the camera, or the NVR
  widgets::NvrCompatibleInfo info;
};

struct LocalRecordCachePorts {
  // The path of the cached copy "<record name>.kq" of the device id, or none.
  std::function<QCoro::Task<std::optional<std::string>>(std::string cacheName, std::string deviceId)> cachedCopy;
  // The main device's model when the device manager lists it, else null.
  std::function<CacheDevice(const std::string& mainId)> listedMainDevice;
  // The P2P client handle of the main id's session; none when it has none.
  std::function<std::optional<int64_t>(const std::string& mainId)> sessionHandle;
  // Tells the player about the device (updateDeviceInfo with its base information).
  std::function<QCoro::Task<bool>(int64_t handle, CacheDevice mainDevice, bool isNvrChannel)> describeDevice;
  // "livestream.cgi?streamid=4&filename=…&offset=0&download=1&".
  std::function<QCoro::Task<bool>(std::string mainId, std::string recordName)> startWholeFile;
  // "record_fastplay.cgi?ctrl=1&playlist=…&".
  std::function<QCoro::Task<bool>(std::string mainId, std::vector<device::RecordTimeLineDown> spans)> startTimelineDown;
  // The NVR replay in download mode ("pdown" 1 in slot 3) over `seconds` of the record.
  std::function<QCoro::Task<bool>(widgets::NvrCompatibleInfo info, std::optional<std::string> cachedCopy,
                                  std::shared_ptr<model::RecordFileModel> record, int64_t seconds)>
      prepareNvrDownload;
  // The device stops streaming a transfer the player refused: the card's file stream
  // (streamid=17) or the NVR's download slot.
  std::function<QCoro::Task<void>(widgets::NvrCompatibleInfo info, local_cache::CacheSourceKind kind)> stopDeviceTransfer;
  std::function<QCoro::Task<bool>(int64_t handle, int64_t size, int64_t stream, int64_t kind, std::string recordName,
                                  std::string exportName)>
      cacheRecordSource;
  std::function<QCoro::Task<void>(int64_t handle)> cancelCacheRecordSource;
  std::function<std::optional<LocalCacheEventTarget>(int64_t handle, std::optional<int> channel)> resolveEventTarget;
  std::function<void(const QString& title, const QString& text)> snack;
  // The signed-in user's device-recording cache folder (ensured), or none without a
  // user or when it cannot be made.
  std::function<std::optional<std::string>()> ensureStorageDirectory;
  // The native player is initialised; then it gets the user's record with the paths.
  std::function<bool()> playerReady;
  std::function<QCoro::Task<void>()> sendUserInfo;
  // The main id's desktop model; null when there is none.
  std::function<std::shared_ptr<model::DeviceDesktop>(const std::string& mainId)> desktop;
};

class LocalRecordCache : public QObject {
 public:
  LocalRecordCache(LocalRecordCachePorts ports, LocalCacheReadinessPorts readinessPorts, AppLocalPlayState& state,
                   widgets::ReplayTimelineFilePanelControlState& controlState);
  ~LocalRecordCache() override;

  QCoro::Task<bool> cacheRecordSourceM(CacheDevice device, std::string recordName, bool silentIfBusy = false);
  QCoro::Task<bool> exportRecordSourceM(CacheDevice device, std::string recordName, std::string folderText,
                                        bool silentIfBusy = false);
  QCoro::Task<void> cancelDeviceCacheDownloadTaskM(CacheDevice device);
  // One event of the record channel whose name (or, in the long form, its third item)
  // is a cache event name.
  void handleCacheEvent(const engine::EncodableList& event);

  // Why the file cannot be deleted or cached again while the device plays a cached copy.
  std::optional<QString> cacheBlockedReasonWhenPlaying(const model::DeviceModel& device, const std::string& recordName) const;
  QCoro::Task<bool> deleteCachedFileM(CacheDevice device, std::string recordName);
  QCoro::Task<widgets::CachedFileRevealResult> revealCachedFileM(CacheDevice device, std::string recordName);
  bool isPlaybackCacheFile(const model::DeviceModel& device, const std::string& recordName) const;
  bool isLocalCacheFileInUse(const std::string& deviceId, const std::string& recordName) const;
  // Device id -> the file a playback from the device caches at the same time.
  std::map<std::string, std::string>& playbackCacheFileByDevice() { return *playbackFiles_; }
  // The replay part's map of played files a playback caches, and its stream number of
  // the last timeline transfer, in place of the cache's own: both parts then agree on
  // what a playback caches and on the stream the next timeline transfer takes.
  void shareReplayFields(std::map<std::string, std::string>& playbackFiles, int& timelineChannel) {
    playbackFiles_ = &playbackFiles;
    timelineChannel_ = &timelineChannel;
  }
  // A played file's load events ("RecordFileLoadProgress", "RecordFileLoadDone"): L[2]
  // loaded, L[3] total, L[5] the file's seconds; `entryName` names its timeline row and
  // `mainDevice` (the camera or the NVR) gives the progress scale.
  void handlePlaybackCacheEvent(const std::string& event, const engine::EncodableList& list,
                                const model::DeviceModel& mainDevice, const widgets::NvrCompatibleInfo& info,
                                const std::string& entryName);

  // The cache folder into the state's recordDir, then the player told.
  QCoro::Task<void> refreshLocalStorageDirectory();
  // The device transfers, or its main id runs a batch or a cache-download queue.
  bool isDeviceCacheTaskRunning(const std::string& deviceId, const std::string& mainId);
  // An NVR's replay mask and slots cleared and its channels' replay entries forgotten.
  void clearAllNvrReplayState(model::DeviceDesktop& nvr);

  // The stream number of the last timeline transfer, 2 or 3; timeline playback takes
  // turns with it through nextTimelineChannel.
  int timelineChannel() const { return *timelineChannel_; }
  int nextTimelineChannel();

  bool isStandaloneCacheOperation(const std::string& mainId) const;
  void setCacheOperationStatus(const std::string& mainId, bool busy, const QString& text);
  void completeStandaloneCacheOperation(const std::string& mainId, const QString& text, bool clearOperationType = true);
  int64_t playerSlot(const std::string& mainId);

  LocalReplayFileStateController& files() { return files_; }
  LocalDownloadSizeWatch& sizeWatch() { return sizeWatch_; }
  LocalCacheReadiness& readiness() { return readiness_; }
  std::set<std::string>& batchRunningMainIds() { return batchRunningMainIds_; }
  // The tab's close: size watches stopped, the panel state cleared, no move running.
  void close();

 private:
  QCoro::Task<bool> cacheOrExport(CacheDevice device, std::string recordName, bool isExport, bool silentIfBusy,
                                  std::string exportFileName);
  void failStart(const widgets::NvrCompatibleInfo& info, bool standalone, const QString& text);
  // The device transfers a file (or this one): refused, with the notice unless silent.
  bool refusedWhileCaching(const std::string& deviceId, const std::string& recordName, bool silentIfBusy);
  void finishPendingNativeExportMove(const std::string& mainId, std::string fileName);
  void cleanupPendingNativeExportMove(const std::string& mainId);
  void handleProgress(const LocalCacheEventTarget& target, const local_cache::CacheEvent& event);
  bool isExportOperation(const std::string& mainId) const;
  double eventDisplayProgress(const LocalCacheEventTarget& target, const std::string& file, double fraction);

  LocalRecordCachePorts ports_;
  AppLocalPlayState& state_;
  widgets::ReplayTimelineFilePanelControlState& controlState_;
  LocalReplayFileStateController files_;
  LocalDownloadSizeWatch sizeWatch_;
  LocalCacheReadiness readiness_;
  std::set<std::string> batchRunningMainIds_;
  widgets::NativeExportMoves exportMoves_;
  std::map<std::string, std::string> ownPlaybackFiles_;
  std::map<std::string, std::string>* playbackFiles_ = &ownPlaybackFiles_;
  int ownTimelineChannel_ = 2;
  int* timelineChannel_ = &ownTimelineChannel_;
};

}  // namespace pages
