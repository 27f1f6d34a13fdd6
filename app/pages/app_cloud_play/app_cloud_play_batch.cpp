// The cloud playback controller's batch cache and export of one device: the file loop
// is the file panel's shared batch run, over the cloud steps below, run as the device's
// one cache-download task (shared with the device-recording tab, so a device never runs
// both at once), with the closing status written however it ends.
#include <QFileInfo>
#include <QPointer>
#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/record_cache_scan.h"
#include "widgets/file_panel/file_panel_batch_run.h"
#include "widgets/file_panel/file_panel_status.h"

namespace pages {
namespace cloud_play {

using widgets::FilePanelDevice;
using widgets::RecordFileTimeline;

constexpr std::chrono::milliseconds kIdlePoll{200};
constexpr std::chrono::milliseconds kIdleLimit{360000};

// The cloud steps of the shared batch run. Lives in the batch's coroutine frame; the
// controller may go (the page disposed) while the run waits, which ends the run.
class CloudBatchPage final : public widgets::FilePanelBatchPage {
 public:
  CloudBatchPage(AppCloudPlayLogic& controller, bool isExport) : controller_(&controller), isExport_(isExport) {}

  bool pageGone() const override { return controller_.isNull(); }

  // The controller checked the device's task runner before the batch took it.
  bool isCacheTaskBusy(const model::DeviceModel&) override { return false; }

  QCoro::Task<bool> waitCacheIdle(FilePanelDevice device) override {
    const std::string deviceId = device->id;
    const QPointer<AppCloudPlayLogic> controller = controller_;
    const auto busy = [&controller, &deviceId] {
      const auto& inProgress = controller->_panelControlState.cacheInProgressFilesByDevice;
      const auto found = inProgress.find(deviceId);
      return found != inProgress.end() && !found->second.empty();
    };
    const int64_t start = core::Clock::instance().monotonicMs();
    while (controller && busy()) {
      if (core::Clock::instance().monotonicMs() - start >= kIdleLimit.count()) co_return false;
      co_await core::sleepFor(kIdlePoll);
    }
    co_return true;
  }

  bool isFileCached(const model::DeviceModel&, const RecordFileTimeline& file) override { return file.isDownload; }

  QCoro::Task<bool> startBatchFile(FilePanelDevice device, RecordFileTimeline file, bool isExport,
                                   std::string exportDirectory) override {
    bool started = false;
    if (isExport) {
      auto exporting = controller_->exportRecordSourceM(device, file.fileName, exportDirectory, true);
      started = co_await std::move(exporting);
    } else {
      auto caching = controller_->cacheRecordSourceM(device, file.fileName, true);
      started = co_await std::move(caching);
    }
    if (!started) {
      KQLog::file(std::string("云回放批量") + (isExport ? "导出" : "缓存") + "启动返回false: " + file.fileName,
                  "cloudPLAY");
    }
    co_return started;
  }

  // After a failed file: a job the player never ended (the 360 s limit) is cancelled
  // there, so the next file does not wait for it. Nothing makes a cloud device readier.
  QCoro::Task<bool> makeDeviceReady(FilePanelDevice device) override {
    const auto& inProgress = controller_->_panelControlState.cacheInProgressFilesByDevice;
    const auto found = inProgress.find(device->id);
    if (found != inProgress.end() && !found->second.empty()) {
      auto cancelling = controller_->_cancelCacheRecordSourceForDevice(device->id);
      co_await std::move(cancelling);
    }
    co_return false;
  }

  int64_t downloadedBytes(const model::DeviceModel& device, const RecordFileTimeline& file) override {
    return controller_->_resolveCloudBatchDownloadedBytes(device.id, file.fileName);
  }

  bool isCellular(const model::DeviceModel& device) override { return widgets::FilePanelStatus::hasSimCard(device); }

  QCoro::Task<widgets::ReplayBatchFileFailureAction> askBatchFileFailed(RecordFileTimeline file) override {
    auto asking = controller_->batchQuestions.confirmFileFailure(isExport_, file.fileName);
    co_return co_await std::move(asking);
  }

  QCoro::Task<std::optional<bool>> confirmCellularTraffic(int64_t bytes) override {
    const int64_t threshold = bytes / widgets::kCellularTrafficStep * widgets::kCellularTrafficStep;
    auto asking = controller_->batchQuestions.confirmTrafficUsage(bytes, threshold);
    co_return co_await std::move(asking);
  }

 private:
  QPointer<AppCloudPlayLogic> controller_;
  bool isExport_;
};

// The file loop; its arguments live in its own frame, since the task list may drop the
// function that started it while it runs.
QCoro::Task<void> runBatchLoop(QPointer<AppCloudPlayLogic> controller, FilePanelDevice device,
                               std::vector<RecordFileTimeline> files, bool isExport, std::string exportFolder) {
  if (!controller) co_return;
  CloudReplayTimelineFilePanelAdapter adapter(*controller, controller->deviceLogic, controller->state());
  CloudBatchPage page(*controller, isExport);
  auto running = widgets::runFilePanelBatch(adapter, page, std::move(device), std::move(files), isExport,
                                            std::move(exportFolder));
  co_await std::move(running);
}

}  // namespace cloud_play

int64_t AppCloudPlayLogic::_resolveCloudBatchDownloadedBytes(const std::string& deviceId,
                                                             const std::string& fileName) const {
  if (state().recordDir.empty()) return 0;
  const std::string name = widgets::AppDeviceLogic::_recordCacheFileName(fileName);
  if (name.size() < 8 || !widgets::record_cache::isPlainName(deviceId) || !widgets::record_cache::isPlainName(name))
    return 0;
  const auto found = widgets::record_cache::findCachedFile(QString::fromStdString(state().recordDir), deviceId, name);
  if (!found.ok() || !*found.value) return 0;
  const QFileInfo info(**found.value);
  return info.isFile() ? info.size() : 0;
}

QCoro::Task<void> AppCloudPlayLogic::runDeviceCacheDownloadTaskM(std::shared_ptr<model::DeviceModel> device,
                                                                 std::vector<widgets::RecordFileTimeline> files,
                                                                 bool isExport, std::string exportFolder) {
  auto self = core::guard(this);
  if (!device || files.empty()) co_return;
  const std::string deviceId = device->id;
  const std::string taskId = "cloud_cache_download_" + deviceId;
  const std::shared_ptr<model::DeviceDesktop> desktop = deviceLogic.getDModelById(deviceId);
  if (_deviceBatchRunningMainIds.count(deviceId) != 0 || (desktop && desktop->isCacheDownloadTaskRunning())) co_return;
  _deviceBatchRunningMainIds.insert(deviceId);
  _panelControlState.operationIsExportByMainId[deviceId] = isExport;
  const int total = static_cast<int>(files.size());

  // The closing step, also after an error of the loop.
  struct BatchEnd {
    QPointer<AppCloudPlayLogic> controller;
    std::shared_ptr<model::DeviceDesktop> desktop;
    std::string deviceId;
    bool isExport;
    int total;
    ~BatchEnd() {
      if (desktop) (void)desktop->clearTasks();
      if (!controller) return;
      auto& state = controller->state();
      const bool cancelled = state.cloudReplayBatchCancelRequested.value();
      state.cloudReplayBatchCaching.set(false);
      state.cloudReplayBatchExporting.set(false);
      QString text = shell::trKey("操作已取消");
      if (!cancelled) {
        text = shell::trKey(isExport ? "导出完成 @done/@total" : "缓存完成 @done/@total")
                   .replace(QStringLiteral("@done"), QString::number(state.cloudReplayBatchDoneCount.value()))
                   .replace(QStringLiteral("@total"), QString::number(total));
      }
      controller->_setCacheOperationStatus(deviceId, false, text);
      controller->_panelControlState.operationIsExportByMainId.erase(deviceId);
      controller->_panelControlState.deviceBatchCancelFlags.erase(deviceId);
      controller->_deviceBatchRunningMainIds.erase(deviceId);
    }
  } end{this, desktop, deviceId, isExport, total};

  const QPointer<AppCloudPlayLogic> controller(this);
  model::DeviceDesktop::Action loop = [controller, device, files = std::move(files), isExport, exportFolder] {
    return cloud_play::runBatchLoop(controller, device, files, isExport, exportFolder);
  };
  if (desktop) {
    (void)desktop->removeTaskById(taskId, model::TaskType::cacheDownload);
    (void)desktop->addCacheDownloadTask(loop, taskId);
    auto running = desktop->runCacheDownloadTasks();
    co_await std::move(running);
  } else {
    auto running = loop();
    co_await std::move(running);
  }
}

}  // namespace pages
