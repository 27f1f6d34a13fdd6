// A batch of device recordings from the file panel, run by the panel's shared batch
// helper as the one queued cache-download task ("record_cache_download_" + device id)
// of the main device: files one after another through the single-file cache or
// export, a failed file first waking or reconnecting the device, the mobile-data
// question on a device with a SIM card.
#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pages/app_loca_play/local_record_cache.h"
#include "pages/app_loca_play/local_wakeable_pause.h"
#include "widgets/file_panel/file_panel_batch_run.h"

namespace model {
class DeviceDesktop;
}

namespace pages {

struct LocalBatchPorts {
  // The main id's desktop model with its task queues; null when there is none.
  std::function<std::shared_ptr<model::DeviceDesktop>(const std::string& mainId)> desktop;
  // ("导出" or "缓存") + "异常": "重试", "继续下一个", "取消任务"; none when closed.
  std::function<QCoro::Task<std::optional<widgets::ReplayBatchFileFailureAction>>(bool isExport, std::string fileName)>
      confirmFileFailure;
  // "流量消耗提醒" with the amounts already written; true only for "继续".
  std::function<QCoro::Task<std::optional<bool>>(QString total, QString threshold)> confirmTraffic;
};

class LocalBatchDownload : public widgets::FilePanelBatchPage {
 public:
  static constexpr const char* kTaskPrefix = "record_cache_download_";

  LocalBatchDownload(LocalRecordCache& cache, AppLocalPlayState& state, widgets::ReplayTimelineFilePanelControlState& controlState,
                     LocalBatchPorts ports, std::function<CacheDevice(const std::string& mainId)> mainDevice);

  // Refused without a word while the main id runs a batch or its download queue runs.
  QCoro::Task<void> runDeviceCacheDownloadTaskM(widgets::ReplayTimelineFilePanelAdapter& adapter, CacheDevice device,
                                                widgets::RecordFileList files, bool isExport, std::string exportFolder);

  // The tab's close: every running batch is cancelled and its waits end at once, so the
  // batches finish while the controller still lives.
  void stop();

  bool isCacheTaskBusy(const model::DeviceModel& device) override;
  QCoro::Task<bool> waitCacheIdle(widgets::FilePanelDevice device) override;
  bool isFileCached(const model::DeviceModel& device, const widgets::RecordFileTimeline& file) override;
  QCoro::Task<bool> startBatchFile(widgets::FilePanelDevice device, widgets::RecordFileTimeline file, bool isExport,
                                   std::string exportDirectory) override;
  QCoro::Task<bool> makeDeviceReady(widgets::FilePanelDevice device) override;
  int64_t downloadedBytes(const model::DeviceModel& device, const widgets::RecordFileTimeline& file) override;
  bool isCellular(const model::DeviceModel& device) override;
  QCoro::Task<widgets::ReplayBatchFileFailureAction> askBatchFileFailed(widgets::RecordFileTimeline file) override;
  QCoro::Task<std::optional<bool>> confirmCellularTraffic(int64_t bytes) override;

 private:
  bool cancelled(const std::string& mainId) const;

  LocalRecordCache& cache_;
  AppLocalPlayState& state_;
  widgets::ReplayTimelineFilePanelControlState& controlState_;
  LocalBatchPorts ports_;
  std::function<CacheDevice(const std::string& mainId)> mainDevice_;
  LocalWakeablePauses pauses_;
  bool stopped_ = false;
  bool runningExport_ = false;
  std::string runningMainId_;
};

}  // namespace pages
