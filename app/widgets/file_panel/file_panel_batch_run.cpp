/*
 * Runs a batch as one loop over the files, with an entry in deviceBatchCancelFlags as both lock
 * and signal: its presence means a batch runs for that main id, its value true means cancel. Each
 * pass waits for an idle cache, skips or processes the file at the index, and then either moves
 * the index on or leaves it for another try. A file's result comes back through the completer
 * registered under the main id. A scope object publishes the outcome and removes the batch's
 * entries on leaving the loop.
 */
#include "widgets/file_panel/file_panel_batch_run.h"

#include "logging/kq_log.h"
#include "widgets/file_panel/file_panel_names.h"

namespace widgets {

std::string toString(ReplayBatchFileFailureAction action) {
  switch (action) {
    case ReplayBatchFileFailureAction::retry:
      return "ReplayBatchFileFailureAction.retry";
    case ReplayBatchFileFailureAction::continueNext:
      return "ReplayBatchFileFailureAction.continueNext";
    case ReplayBatchFileFailureAction::cancel:
      break;
  }
  return "ReplayBatchFileFailureAction.cancel";
}

namespace {

// The closing step of a batch, run however the batch ends.
struct PanelBatchClose {
  ReplayTimelineFilePanelAdapter& adapter;
  FilePanelBatchPage& page;
  std::string mainId;

  ~PanelBatchClose() {
    // A gone page means the adapter may no longer exist, so nothing is reset through it.
    if (page.pageGone()) return;
    auto& state = adapter.controlState();
    auto flag = state.deviceBatchCancelFlags.find(mainId);
    // Read before the erase below, which drops the only record that the batch was cancelled.
    adapter.batchCancelRequested().set(flag != state.deviceBatchCancelFlags.end() && flag->second);
    adapter.batchCaching().set(false);
    adapter.batchExporting().set(false);
    state.operationBusyByMainId.put(mainId, false);
    state.deviceBatchCancelFlags.erase(mainId);
    state.batchCurrentFileNameByMainId.erase(mainId);
    state.batchCurrentIsExportByMainId.erase(mainId);
    state.batchFileCompleters.erase(mainId);
  }
};

bool batchCancelFlagSet(ReplayTimelineFilePanelControlState& state, const std::string& mainId) {
  auto it = state.deviceBatchCancelFlags.find(mainId);
  return it != state.deviceBatchCancelFlags.end() && it->second;
}

// One file: started and finished well within the limit.
QCoro::Task<bool> runPanelBatchFile(ReplayTimelineFilePanelAdapter& adapter, FilePanelBatchPage& page,
                             const FilePanelDevice& device, const std::string& mainId, const RecordFileTimeline& file,
                             bool isExport, const std::string& exportDirectory) {
  auto& state = adapter.controlState();
  state.batchCurrentFileNameByMainId[mainId] = file.fileName;
  state.batchCurrentIsExportByMainId[mainId] = isExport;
  state.operationIsExportByMainId[mainId] = isExport;
  state.operationBusyByMainId.put(mainId, true);
  auto completion = std::make_shared<OneShotCompletion>();
  // Registered before the start, so that an end reported while the start is still being awaited
  // finds its completer.
  state.batchFileCompleters[mainId] = completion;
  const bool started = co_await page.startBatchFile(device, file, isExport, exportDirectory);
  if (page.pageGone()) co_return false;
  // Three results: true or false as reported, false when the start failed, and empty only when the
  // wait ran out. Just the last one logs a timeout, and it counts as a failure.
  std::optional<bool> outcome = false;
  if (started) outcome = co_await completion->wait(kBatchFileLimit);
  if (page.pageGone()) co_return false;
  if (!outcome) KQLog::warn("批量任务单个文件超时: " + normalizeCacheFileName(file.fileName), "FilePanel");
  // Erased only while the entry is still this file's own completer.
  if (state.batchFileCompleters[mainId] == completion) state.batchFileCompleters.erase(mainId);
  co_return outcome.value_or(false);
}

}  // namespace

QCoro::Task<void> runFilePanelBatch(ReplayTimelineFilePanelAdapter& adapter, FilePanelBatchPage& page,
                                    FilePanelDevice device, RecordFileList files, bool isExport,
                                    std::string exportDirectory) {
  if (!device || files.empty()) co_return;
  auto& state = adapter.controlState();
  const std::string mainId = adapter.mainIdOf(*device);
  // No wait lies between this check and setting the entry, so a second call on the same thread
  // cannot slip in.
  if (state.deviceBatchCancelFlags.count(mainId) != 0 || page.isCacheTaskBusy(*device)) co_return;

  state.deviceBatchCancelFlags[mainId] = false;
  adapter.batchCancelRequested().set(false);
  adapter.batchDoneCount().set(0);
  adapter.batchTotalCount().set(static_cast<int>(files.size()));
  (isExport ? adapter.batchExporting() : adapter.batchCaching()).set(true);
  // Created only after the refusals above, since a refused call would otherwise reset the state of
  // the batch already running.
  PanelBatchClose close{adapter, page, mainId};

  const bool cellular = !isExport && page.isCellular(*device);
  int64_t downloaded = 0;
  int64_t nextQuestion = kCellularTrafficStep;
  size_t index = 0;
  bool readyTried = false;
  while (index < files.size()) {
    const RecordFileTimeline& file = files[index];
    const bool idle = co_await page.waitCacheIdle(device);
    if (page.pageGone()) co_return;
    if (!idle || batchCancelFlagSet(state, mainId)) break;
    if (!isExport && page.isFileCached(*device, file)) {
      adapter.batchDoneCount().set(adapter.batchDoneCount().value() + 1);
      ++index;
      continue;
    }
    if (!isPlainPanelFileName(normalizeCacheFileName(file.fileName))) {
      KQLog::warn("批量任务跳过非法文件名", "FilePanel");
      ++index;
      continue;
    }
    const bool ok = co_await runPanelBatchFile(adapter, page, device, mainId, file, isExport, exportDirectory);
    if (page.pageGone()) co_return;
    // Tested before the result, so a file that ends during a cancel is neither counted nor asked
    // about.
    if (batchCancelFlagSet(state, mainId)) break;
    if (ok) {
      adapter.batchDoneCount().set(adapter.batchDoneCount().value() + 1);
      ++index;
      readyTried = false;
      if (!cellular) continue;
      downloaded += page.downloadedBytes(*device, file);
      if (downloaded < nextQuestion) continue;
      // The next multiple above the amount reached: at 250 MiB it is (2 + 1) * 100 = 300 MiB, so
      // one large file raises one question, not two.
      nextQuestion = (downloaded / kCellularTrafficStep + 1) * kCellularTrafficStep;
      const std::optional<bool> goOn = co_await page.confirmCellularTraffic(downloaded);
      if (page.pageGone()) co_return;
      // A question closed without an answer also stops the batch.
      if (goOn != true) {
        state.deviceBatchCancelFlags[mainId] = true;
        break;
      }
      continue;
    }
    // A failed file gets one silent retry once the device is ready; if it fails again, the user is
    // asked.
    if (!readyTried) {
      readyTried = true;
      const bool ready = co_await page.makeDeviceReady(device);
      if (page.pageGone()) co_return;
      if (ready) continue;
    }
    const ReplayBatchFileFailureAction choice = co_await page.askBatchFileFailed(file);
    if (page.pageGone()) co_return;
    if (batchCancelFlagSet(state, mainId)) break;
    if (choice == ReplayBatchFileFailureAction::cancel) {
      state.deviceBatchCancelFlags[mainId] = true;
      break;
    }
    // For retry the index and readyTried stay as they are, so another failure leads straight back
    // to the question.
    if (choice == ReplayBatchFileFailureAction::continueNext) {
      ++index;
      readyTried = false;
    }
  }
}

void requestFilePanelBatchCancel(ReplayTimelineFilePanelAdapter& adapter, const model::DeviceModel& device) {
  auto& state = adapter.controlState();
  const std::string mainId = adapter.mainIdOf(device);
  // An entry created without a running batch would make runFilePanelBatch refuse later batches for
  // this main id.
  if (state.deviceBatchCancelFlags.count(mainId) != 0) state.deviceBatchCancelFlags[mainId] = true;
}

}  // namespace widgets
