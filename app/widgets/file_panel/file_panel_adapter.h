// How the shared replay file panel reaches its playback page: each page implements this
// over its own controller and page state, and the panel never reaches the page another
// way. The observable values are the page's own; the panel reads them and, where said,
// writes them. The adapter holds no state of its own.
#pragma once

#include <QColor>
#include <QCoroTask>
#include <QIcon>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/rx.h"
#include "widgets/file_panel/file_panel_control_state.h"
#include "widgets/timeline/record_file_timeline.h"

namespace model {
class DeviceModel;
}
namespace player_binding {
class VideoControlState;
}

namespace widgets {

using FilePanelDevice = std::shared_ptr<model::DeviceModel>;
using RecordFileList = std::vector<RecordFileTimeline>;

enum class CachedFileRevealResult { opened, notFound, openFailed };

class ReplayTimelineFilePanelAdapter {
 public:
  virtual ~ReplayTimelineFilePanelAdapter() = default;

  // ---- identity and lists ----
  // For an NVR channel the channel's id / the NVR's id; else the device id twice.
  virtual std::string deviceIdOf(const model::DeviceModel& device) const = 0;
  virtual std::string mainIdOf(const model::DeviceModel& device) const = 0;
  virtual core::RxMap<std::string, RecordFileList>& timelineRecordings() = 0;
  virtual core::RxMap<std::string, bool>& deviceLoadingStates() = 0;
  virtual core::RxMap<std::string, std::vector<std::string>>& deviceRecordingDates() = 0;
  virtual std::optional<std::vector<std::string>> getRecordTypeSearchDate(const std::string& deviceId,
                                                                         bool local) = 0;
  virtual bool shouldAutoRefreshOnOpen(const model::DeviceModel& device) = 0;
  virtual QCoro::Task<void> loadDeviceRecordings(FilePanelDevice device) = 0;
  virtual QCoro::Task<void> updateNvrSummary(FilePanelDevice device) = 0;

  // ---- playback ----
  virtual bool isPlaybackActive(const model::DeviceModel& device) = 0;
  virtual std::string currentPlayingFileName(const model::DeviceModel& device) = 0;
  virtual std::optional<int> currentPlaybackSecondOfDay(const model::DeviceModel& device) = 0;
  // May fail (throws).
  virtual QCoro::Task<void> stopPlayback(FilePanelDevice device) = 0;
  // By main id.
  virtual const std::map<std::string, std::shared_ptr<player_binding::VideoControlState>>& deviceControlStates() = 0;
  // By device id: the play source code; 2 and 4 are files cached on this computer.
  virtual const std::map<std::string, int>& recordType() = 0;
  virtual std::optional<QString> cacheBlockedReasonWhenPlaying(const model::DeviceModel& device,
                                                               const std::string& fileName) = 0;

  // ---- check marks and counters of the batch ----
  virtual core::Rx<std::set<std::string>>& checkedFileKeys() = 0;
  virtual core::Rx<bool>& batchCaching() = 0;
  virtual core::Rx<bool>& batchExporting() = 0;
  virtual core::Rx<bool>& batchCancelRequested() = 0;
  virtual core::Rx<int>& batchDoneCount() = 0;
  virtual core::Rx<int>& batchTotalCount() = 0;
  virtual std::string& lastExportDir() = 0;

  // ---- cache and export ----
  virtual ReplayTimelineFilePanelControlState& controlState() = 0;
  // By device id.
  virtual const std::map<std::string, std::string>& currentDownloadFileName() = 0;
  virtual const std::map<std::string, std::shared_ptr<core::Rx<double>>>& currentDownloadProgress() = 0;
  virtual const std::map<std::string, int64_t>& currentDownloadBytes() = 0;
  virtual bool activeDownloadFileMeansCaching() = 0;
  virtual bool isPlaybackCacheFile(const model::DeviceModel& device, const std::string& fileName) = 0;
  virtual double cacheProgressTotalScale() = 0;
  virtual bool shouldShowInactiveDownloadProgress() = 0;
  virtual QCoro::Task<bool> cacheRecordSource(FilePanelDevice device, std::string fileName) = 0;
  virtual QCoro::Task<bool> exportRecordSource(FilePanelDevice device, std::string fileName, std::string folder) = 0;
  virtual QCoro::Task<bool> deleteCachedFile(FilePanelDevice device, std::string fileName) = 0;
  virtual QCoro::Task<CachedFileRevealResult> revealCachedFile(FilePanelDevice device, std::string fileName) = 0;
  virtual QCoro::Task<void> runDeviceCacheDownloadTask(FilePanelDevice device, RecordFileList files, bool isExport,
                                                      std::string exportDirectory = {}) = 0;
  virtual QCoro::Task<void> cancelDeviceCacheDownloadTask(FilePanelDevice device) = 0;

  // ---- dialogs, toasts and colours ----
  virtual QCoro::Task<std::optional<std::string>> askDirectory(std::string initialFolder) = 0;
  virtual QCoro::Task<std::optional<bool>> confirmCreateDirectory(std::string folder) = 0;
  virtual QCoro::Task<std::optional<bool>> confirmDeleteCachedFile() = 0;
  virtual QCoro::Task<std::optional<bool>> confirmBatchCacheLargeSelection() = 0;
  virtual void showToast(const QString& title, const QString& message) = 0;
  virtual QColor getDeviceColorById(const std::string& deviceId) = 0;
  virtual std::function<QColor(int fileType)> getFileTypeColor() = 0;
  virtual QColor getRecordFileColor(const RecordFileTimeline& file) = 0;
  virtual QString recordCategoryLabel(const RecordFileTimeline& file) = 0;
  virtual QIcon recordCategoryIcon(const RecordFileTimeline& file) = 0;
};

}  // namespace widgets
