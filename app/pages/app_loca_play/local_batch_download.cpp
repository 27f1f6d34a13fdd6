/*
 * Runs one device's recordings through the single-file cache or export by answering the hooks of
 * the shared batch helper. A run is refused while its main id is busy; otherwise the id is marked,
 * the helper works through the files, directly or as a task in the main device's queue, and the
 * mark is cleared afterwards. The hooks wait for an idle device, start a file, wake the device,
 * measure bytes and put questions to the user. The marks live in the cache and the cancel flags in
 * the panel state, where stop() reaches them to end runs early.
 */
#include "pages/app_loca_play/local_batch_download.h"

#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_model.h"
#include "widgets/file_panel/file_panel_texts.h"

namespace pages {

namespace local_batch_download_parts {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kIdlePoll = 200ms;
// At one poll every 200 ms this allows about 1800 polls before a wait gives up.
constexpr std::chrono::milliseconds kIdleLimit = 360s;

// An empty string counts as no value, so a SIM field that is present but blank does not make a
// device cellular.
bool hasText(const core::Rx<std::optional<std::string>>& field) {
  return field.value().has_value() && !field.value()->empty();
}

bool hasSimCard(const model::DeviceModel& device) {
  return hasText(device.simCardCcid) || hasText(device.simCardVsim) || hasText(device.simCardImei);
}

const char* operationWord(bool isExport) { return isExport ? "导出" : "缓存"; }

}  // namespace local_batch_download_parts

using namespace local_batch_download_parts;

LocalBatchDownload::LocalBatchDownload(LocalRecordCache& cache, AppLocalPlayState& state,
                                       widgets::ReplayTimelineFilePanelControlState& controlState, LocalBatchPorts ports,
                                       std::function<CacheDevice(const std::string& mainId)> mainDevice)
    : cache_(cache), state_(state), controlState_(controlState), ports_(std::move(ports)), mainDevice_(std::move(mainDevice)) {}

// A main id without an entry is not cancelled; the run erases its entry at the start, so an old
// flag cannot cancel a new batch.
bool LocalBatchDownload::cancelled(const std::string& mainId) const {
  const auto flag = controlState_.deviceBatchCancelFlags.find(mainId);
  return flag != controlState_.deviceBatchCancelFlags.end() && flag->second;
}

QCoro::Task<void> LocalBatchDownload::runDeviceCacheDownloadTaskM(widgets::ReplayTimelineFilePanelAdapter& adapter,
                                                                  CacheDevice device, widgets::RecordFileList files,
                                                                  bool isExport, std::string exportFolder) {
  if (!device || files.empty()) co_return;
  const widgets::NvrCompatibleInfo info = widgets::nvrCompatibleInfoOf(*device);
  const std::string mainId = info.mainId;
  const auto desktop = ports_.desktop ? ports_.desktop(mainId) : nullptr;
  // The set covers batches that run without a desktop model, the queue check covers download tasks
  // started elsewhere. Nothing suspends between this check and the insert below, so a second call
  // for the same main id cannot slip through.
  if (cache_.batchRunningMainIds().count(mainId) || (desktop && desktop->isCacheDownloadTaskRunning())) co_return;
  // A finished single-file operation leaves its flag at false; the batch helper reads
  // any flag as a batch that runs.
  controlState_.deviceBatchCancelFlags.erase(mainId);
  cache_.batchRunningMainIds().insert(mainId);
  runningExport_ = isExport;
  runningMainId_ = mainId;
  if (!desktop) {
    auto running = widgets::runFilePanelBatch(adapter, *this, device, std::move(files), isExport, std::move(exportFolder));
    co_await std::move(running);
  } else {
    // The id carries the device id although the queue belongs to the main device: channels "N_1"
    // and "N_2" share N's queue under different task ids. A leftover task with the same id is
    // removed before the new one is added.
    const std::string taskId = kTaskPrefix + info.deviceId;
    (void)desktop->removeTaskById(taskId, model::TaskType::cacheDownload);
    (void)desktop->addCacheDownloadTask(
        [this, &adapter, device, files, isExport, exportFolder]() {
          // The task holds the adapter and this object by reference, so both must outlive the
          // queue's run; the device, files and folder are copied into it.
          return widgets::runFilePanelBatch(adapter, *this, device, files, isExport, exportFolder);
        },
        taskId);
    auto queue = desktop->runCacheDownloadTasks();
    co_await std::move(queue);
    (void)desktop->clearTasks();
  }
  controlState_.operationIsExportByMainId.erase(mainId);
  // This releases the main id: until it is erased, another run for the same camera or NVR returns
  // at once.
  cache_.batchRunningMainIds().erase(mainId);
}

void LocalBatchDownload::stop() {
  // The order matters. The stop mark and the cancel flags are set before anything wakes, so a
  // resumed wait already sees them. A batch that ends while being woken erases its id from the
  // running set, which is no longer being iterated by then.
  stopped_ = true;
  auto& flags = controlState_.deviceBatchCancelFlags;
  for (const std::string& mainId : cache_.batchRunningMainIds()) flags[mainId] = true;
  pauses_.wakeAll();
  cache_.readiness().stopAll();
  std::vector<std::shared_ptr<widgets::OneShotCompletion>> waiting;
  for (auto& [mainId, completion] : controlState_.batchFileCompleters)
    if (completion) waiting.push_back(completion);
  // The batches resume inside finish and may end there: nothing of the maps is held.
  for (const auto& completion : waiting)
    if (!completion->isFinished()) completion->finish(false);
}

bool LocalBatchDownload::isCacheTaskBusy(const model::DeviceModel& device) {
  const std::string mainId = widgets::nvrCompatibleInfoOf(device).mainId;
  const auto desktop = ports_.desktop ? ports_.desktop(mainId) : nullptr;
  return desktop && desktop->isCacheDownloadTaskRunning();
}

// Gives true at once for an idle device, and false when the time limit passes or the tab closes,
// even if the device has become idle by then. The deadline uses the monotonic clock, so a change
// of the system time neither shortens nor stretches it.
QCoro::Task<bool> LocalBatchDownload::waitCacheIdle(widgets::FilePanelDevice device) {
  const std::string deviceId = widgets::nvrCompatibleInfoOf(*device).deviceId;
  const auto deadline = core::Clock::instance().monotonic() + kIdleLimit;
  while (cache_.files().isDeviceCachingInProgress(deviceId)) {
    if (stopped_ || core::Clock::instance().monotonic() >= deadline) co_return false;
    auto pausing = pauses_.pause(kIdlePoll);
    co_await std::move(pausing);
  }
  co_return !stopped_;
}

bool LocalBatchDownload::isFileCached(const model::DeviceModel&, const widgets::RecordFileTimeline& file) {
  return file.isDownload;
}

QCoro::Task<bool> LocalBatchDownload::startBatchFile(widgets::FilePanelDevice device, widgets::RecordFileTimeline file,
                                                     bool isExport, std::string exportDirectory) {
  const std::string name = file.fileName;
  bool started = false;
  if (isExport) {
    auto exporting = cache_.exportRecordSourceM(device, name, exportDirectory, true);
    started = co_await std::move(exporting);
  } else {
    auto caching = cache_.cacheRecordSourceM(device, name, true);
    started = co_await std::move(caching);
  }
  if (!started)
    KQLog::file(std::string("本地回放批量") + operationWord(isExport) + "启动返回false，继续等待native完成事件: " + name,
                "localPLAY");
  // An end event of the file may still come: its wait follows either way.
  co_return true;
}

// True only when the readiness part reports success; a cancelled batch, a device with nothing to
// wake and a failed wake-up all give false.
QCoro::Task<bool> LocalBatchDownload::makeDeviceReady(widgets::FilePanelDevice device) {
  const widgets::NvrCompatibleInfo info = widgets::nvrCompatibleInfoOf(*device);
  if (cancelled(info.mainId)) co_return false;
  CacheDevice main = mainDevice_ ? mainDevice_(info.mainId) : nullptr;
  if (!main) main = device;
  // The connection is judged on the main device but sleep on both, so a sleeping channel of a
  // connected NVR still goes through the wake-up.
  const bool ready = main->connectState.value() == model::DeviceConnectState::connected;
  if (ready && !LocalCacheReadiness::isDeviceSleeping(*device) && !LocalCacheReadiness::isDeviceSleeping(*main))
    co_return false;  // nothing to wake: ask
  auto readying = cache_.readiness().ensureDeviceReadyForCache(device, main, info, runningExport_);
  const bool woke = co_await std::move(readying);
  co_return woke;
}

// Tries sources in turn: the cached copy's size on disk, the device's live byte counter, the size
// in the record list, then 0.
int64_t LocalBatchDownload::downloadedBytes(const model::DeviceModel& device, const widgets::RecordFileTimeline& file) {
  const std::string deviceId = widgets::nvrCompatibleInfoOf(device).deviceId;
  if (!state_.recordDir.empty() && file.fileName.size() >= 8) {
    // Copies are foldered by the first eight characters of the name: "abcdefghij" of device "N_1"
    // is looked up at N_1/abcdefgh/abcdefghij.kq. Shorter names skip this source, and an empty or
    // absent copy falls through to the next.
    const std::string copy =
        state_.recordDir + "/" + deviceId + "/" + file.fileName.substr(0, 8) + "/" + file.fileName + ".kq";
    if (const int64_t size = local_cache::safeFileLength(copy); size > 0) return size;
  }
  // This counter is kept per device, not per file, so it is consulted only after the file's own
  // copy.
  if (const auto bytes = state_.currentDownloadBytes.find(deviceId);
      bytes != state_.currentDownloadBytes.end() && bytes->second && bytes->second->value() > 0)
    return bytes->second->value();
  if (const auto* records = state_.recordings.find(deviceId))
    for (const auto& record : *records)
      if (record && record->recordName == file.fileName && record->recordSize >= 0) return record->recordSize;
  return 0;
}

// A channel also counts as cellular when its NVR holds the SIM card.
bool LocalBatchDownload::isCellular(const model::DeviceModel& device) {
  if (hasSimCard(device)) return true;
  const CacheDevice main = mainDevice_ ? mainDevice_(widgets::nvrCompatibleInfoOf(device).mainId) : nullptr;
  return main && hasSimCard(*main);
}

// A batch already cancelled gets no dialog, and a dialog closed without a choice cancels too.
QCoro::Task<widgets::ReplayBatchFileFailureAction> LocalBatchDownload::askBatchFileFailed(widgets::RecordFileTimeline file) {
  if (cancelled(runningMainId_)) co_return widgets::ReplayBatchFileFailureAction::cancel;
  auto asking = ports_.confirmFileFailure(runningExport_, file.fileName);
  const std::optional<widgets::ReplayBatchFileFailureAction> choice = co_await std::move(asking);
  co_return choice.value_or(widgets::ReplayBatchFileFailureAction::cancel);
}

QCoro::Task<std::optional<bool>> LocalBatchDownload::confirmCellularTraffic(int64_t bytes) {
  // Integer division rounds down to a whole step: were the step 100, 250 bytes would give 200, and
  // anything under 100 would give 0.
  const int64_t threshold = bytes / widgets::kCellularTrafficStep * widgets::kCellularTrafficStep;
  auto asking = ports_.confirmTraffic(widgets::file_panel_texts::formatBytes(bytes),
                                      widgets::file_panel_texts::formatBytes(threshold));
  const std::optional<bool> goOn = co_await std::move(asking);
  co_return goOn;
}

}  // namespace pages
