/*
 * Carries out the user's actions on recorded files: caching, exporting, revealing, stopping
 * playback, and running or cancelling batches. An action first checks the panel's state and the
 * file names, reporting most refusals as a toast, and then awaits the adapter, which does the
 * actual work. Single caching, single export and stopping share the clickBusy flag, so one of them
 * keeps the others out; the start of a batch is refused while another batch runs. As the panel may
 * be gone after a wait, the coroutines take a guard on it beforehand and test it before they go on
 * using members.
 */
#include "widgets/file_panel/file_panel_actions.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/file_panel/file_panel_names.h"
#include "widgets/file_panel/file_panel_texts.h"

namespace widgets {

namespace {
// Yields once to the event loop.
QCoro::Task<void> panelNextTurn() {
  co_await core::sleepFor(std::chrono::milliseconds(0));
}

// Clears clickBusy when the action ends, however it ends.
struct PanelClickBusyScope {
  // Create this only in the action that has set the flag itself; otherwise its end would clear the
  // flag of another action still running.
  core::Rx<bool>& busy;
  ~PanelClickBusyScope() { busy.set(false); }
};
}  // namespace

// The check runs on the normalized name, but the log shows the raw one, percent-encoded so that
// line breaks or control characters in it cannot disturb the log.
bool FilePanelActions::acceptName(const RecordFileTimeline& file, const char* action,
                                  const QString& failureText) const {
  if (isPlainPanelFileName(normalizeCacheFileName(file.fileName))) return true;
  KQLog::warn(std::string("文件面板拒绝非法文件名 (") + action +
                  "): " + QByteArray::fromStdString(file.fileName).toPercentEncoding().toStdString(),
              "FilePanel");
  status_.toast(failureText);
  return false;
}

// Keeps the accepted files in their order and shows a single toast however many were refused. The
// result may be empty, which callers must check.
RecordFileList FilePanelActions::plainNamed(const RecordFileList& files, const char* action,
                                            const QString& failureText) const {
  RecordFileList plain;
  bool refused = false;
  for (const auto& file : files) {
    if (isPlainPanelFileName(normalizeCacheFileName(file.fileName))) {
      plain.push_back(file);
      continue;
    }
    refused = true;
    KQLog::warn(std::string("文件面板拒绝非法文件名 (") + action + ")", "FilePanel");
  }
  if (refused) status_.toast(failureText);
  return plain;
}

// Resets the cached state wherever the panel holds it: the file's entries in the device's
// timeline, its live progress value, and the active progress the navigation derives.
void FilePanelActions::markNotCached(const model::DeviceModel& device, const RecordFileTimeline& file) {
  auto& adapter = status_.adapter();
  const std::string id = adapter.deviceIdOf(device);
  const std::string key = status_.fileKey(device, file);
  // Checked first so that map[id] below finds an existing entry and does not add an empty one.
  if (adapter.timelineRecordings().contains(id)) {
    adapter.timelineRecordings().update([&](auto& map) {
      for (auto& listed : map[id]) {
        // There is no break, so every listed entry with the same key is reset.
        if (status_.fileKey(device, listed) != key) continue;
        listed.isDownload = false;
        listed.downloadProgress = 0;
      }
    });
  }
  if (const auto* progress = viewState_.deviceDownloadProgress.find(key); progress && *progress) (*progress)->set(0);
  navigation_.syncActiveDownloadProgress();
}

// The arguments are taken by value because the coroutine goes on using them after its caller has
// returned. The checks run from general to specific, and most tell the user why nothing happens.
QCoro::Task<void> FilePanelActions::quickCacheFile(FilePanelDevice device, RecordFileTimeline file, bool recache) {
  if (!device || status_.isBatchRunning()) co_return;
  if (!acceptName(file, "cache", recache ? shell::trKey("删除本地缓存文件失败") : shell::trKey("缓存失败"))) co_return;
  if (status_.isCacheDownloadBlockedByPlayingNonLocal(*device)) {
    status_.toast(shell::trKey("当前正在播放非本地文件，暂时禁用缓存下载"));
    co_return;
  }
  if (auto reason = status_.adapter().cacheBlockedReasonWhenPlaying(*device, file.fileName);
      reason && !reason->isEmpty()) {
    status_.toast(*reason);
    co_return;
  }
  const auto* held = viewState_.deviceDownloadProgress.find(status_.fileKey(*device, file));
  // The live progress value wins over the number in the file, which is a copy from when the action
  // was called.
  const double raw = held && *held ? (*held)->value() : file.downloadProgress;
  const double progress = status_.normalizeCacheProgressByTotalScale(file, raw);
  if (status_.isFileCaching(*device, file)) {
    status_.toast(file_panel_texts::cacheProgressText(progress));
    co_return;
  }
  // A cached file passes only for a recache, which is going to delete it first.
  if (file.isDownload && !recache) {
    status_.toast(shell::trKey("该文件已缓存"));
    co_return;
  }
  if (viewState_.clickBusy.value()) co_return;
  // Nothing is awaited between the test above and this line, so two quick clicks cannot both get
  // past the test.
  viewState_.clickBusy.set(true);
  auto self = core::guard(this);
  // Gives the event loop a turn with the flag already set, before the work begins.
  co_await panelNextTurn();
  CORE_GUARD_OR_RETURN(self);
  PanelClickBusyScope scope{viewState_.clickBusy};
  try {
    co_await recacheOrCache(device, file, recache);
  } catch (const std::exception& error) {
    KQLog::warn(std::string("文件面板缓存异常: ") + error.what(), "FilePanel");
    status_.toast(shell::trKey("缓存失败"));
  }
}

// Three cases: a recache of file type 3 asks, deletes the local file and ends without a new
// download; any other recache deletes without asking and then caches again; a plain request goes
// straight to caching.
QCoro::Task<void> FilePanelActions::recacheOrCache(FilePanelDevice device, RecordFileTimeline file, bool recache) {
  auto& adapter = status_.adapter();
  auto self = core::guard(this);
  if (recache && file.fileType == 3) {
    const std::optional<bool> agreed = co_await adapter.confirmDeleteCachedFile();
    CORE_GUARD_OR_RETURN(self);
    // A dialog closed without an answer counts as a refusal.
    if (agreed != true) co_return;
    const bool deleted = co_await adapter.deleteCachedFile(device, file.fileName);
    CORE_GUARD_OR_RETURN(self);
    if (!deleted) {
      status_.toast(shell::trKey("删除本地缓存文件失败"));
      co_return;
    }
    markNotCached(*device, file);
    status_.toast(shell::trKey("已删除本地缓存文件"));
    co_return;
  }
  if (recache) {
    const bool deleted = co_await adapter.deleteCachedFile(device, file.fileName);
    CORE_GUARD_OR_RETURN(self);
    if (!deleted) {
      status_.toast(shell::trKey("删除本地缓存文件失败"));
      co_return;
    }
    markNotCached(*device, file);
    // markNotCached changes the shared lists, not this local copy, so the copy is reset too before
    // it is handed to selectFile.
    file.isDownload = false;
    file.downloadProgress = 0;
  }
  // The file is selected before its caching is requested, and the active progress is synced once
  // the request has returned.
  navigation_.selectFile(*device, file, file.firstSecondOfDay());
  const bool started = co_await adapter.cacheRecordSource(device, file.fileName);
  CORE_GUARD_OR_RETURN(self);
  navigation_.syncActiveDownloadProgress();
  // Only a recache is confirmed here; a plain start, or a request that was not started, shows no
  // toast at this point.
  if (started && recache) status_.toast(shell::trKey("已开始重新缓存"));
}

// Gives the folder to export to, or none when the user backs out: no choice, a blank path, or a
// refusal to create the folder. A folder that cannot be created throws instead, so that callers
// can report a failure and not mistake it for a cancel.
QCoro::Task<std::optional<std::string>> FilePanelActions::askExportFolder() {
  auto& adapter = status_.adapter();
  auto self = core::guard(this);
  std::string initial = adapter.lastExportDir();
  auto asking = adapter.askDirectory(std::move(initial));
  const std::optional<std::string> answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!answer) co_return std::nullopt;
  const std::string folder = QString::fromStdString(*answer).trimmed().toStdString();
  if (folder.empty()) co_return std::nullopt;
  if (!QFileInfo(QString::fromStdString(folder)).isDir()) {
    auto confirming = adapter.confirmCreateDirectory(folder);
    const std::optional<bool> create = co_await std::move(confirming);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
    if (create != true) co_return std::nullopt;
    if (!QDir().mkpath(QString::fromStdString(folder))) throw std::runtime_error("cannot create the export folder");
  }
  // Stored only once the folder exists, so a cancelled or failed choice leaves the previous one as
  // the next starting point.
  adapter.lastExportDir() = folder;
  co_return folder;
}

// A file still being cached is not exported; its progress is shown instead. Asking for the folder
// happens inside the busy section, so further clicks are held off while that dialog is open.
QCoro::Task<void> FilePanelActions::quickExportFile(FilePanelDevice device, RecordFileTimeline file) {
  if (!device || status_.isBatchRunning()) co_return;
  auto& adapter = status_.adapter();
  if (status_.isFileCaching(*device, file)) {
    const auto& progresses = adapter.currentDownloadProgress();
    auto entry = progresses.find(adapter.deviceIdOf(*device));
    // This map is keyed by device and not by file; without an entry, or with an empty one, the
    // progress stored in the file is used.
    const double raw = entry == progresses.end() || !entry->second ? file.downloadProgress : entry->second->value();
    status_.toast(file_panel_texts::cacheProgressText(status_.normalizeCacheProgressByTotalScale(file, raw)));
    co_return;
  }
  if (viewState_.clickBusy.value()) co_return;
  if (!acceptName(file, "export", shell::trKey("导出失败"))) co_return;
  viewState_.clickBusy.set(true);
  PanelClickBusyScope scope{viewState_.clickBusy};
  auto self = core::guard(this);
  try {
    const std::optional<std::string> folder = co_await askExportFolder();
    CORE_GUARD_OR_RETURN(self);
    // Backing out of the folder choice ends quietly, and the scope clears the busy flag.
    if (!folder) co_return;
    const bool started = co_await adapter.exportRecordSource(device, file.fileName, *folder);
    CORE_GUARD_OR_RETURN(self);
    status_.toast(started ? shell::trKey("已开始导出") : shell::trKey("导出失败"));
  } catch (const std::exception& error) {
    KQLog::warn(std::string("文件面板导出异常: ") + error.what(), "FilePanel");
    status_.toast(shell::trKey("导出失败"));
  }
}

// Applies to cached files only and ignores others silently. It does not take the busy flag, and a
// successful reveal shows no toast.
QCoro::Task<void> FilePanelActions::handleCachedFileLongPress(FilePanelDevice device, RecordFileTimeline file) {
  if (!device || !file.isDownload) co_return;
  if (!acceptName(file, "reveal", shell::trKey("未找到本地缓存文件"))) co_return;
  auto self = core::guard(this);
  const CachedFileRevealResult result = co_await status_.adapter().revealCachedFile(device, file.fileName);
  CORE_GUARD_OR_RETURN(self);
  if (result == CachedFileRevealResult::notFound) status_.toast(shell::trKey("未找到本地缓存文件"));
  if (result == CachedFileRevealResult::openFailed) status_.toast(shell::trKey("打开文件位置失败"));
}

QCoro::Task<void> FilePanelActions::stopCurrentPlayback(FilePanelDevice device) {
  if (!device) co_return;
  // Tested before the busy flag, so the user hears that nothing is playing even while another
  // action is under way.
  if (!status_.adapter().isPlaybackActive(*device)) {
    status_.toast(shell::trKey("当前没有正在播放的文件"));
    co_return;
  }
  if (viewState_.clickBusy.value()) co_return;
  viewState_.clickBusy.set(true);
  PanelClickBusyScope scope{viewState_.clickBusy};
  auto self = core::guard(this);
  try {
    co_await status_.adapter().stopPlayback(device);
    CORE_GUARD_OR_RETURN(self);
    status_.toast(shell::trKey("已停止播放"));
  } catch (const std::exception& error) {
    KQLog::warn(std::string("文件面板停止播放异常: ") + error.what(), "FilePanel");
    status_.toast(shell::trKey("停止播放失败"));
  }
}

// Filters the checked files step by step and stops with a toast when a step leaves nothing to do.
// The run itself is awaited, so the closing toasts appear after the batch has ended.
QCoro::Task<void> FilePanelActions::startBatchCache(FilePanelDevice device, RecordFileList files) {
  if (!device || status_.isBatchRunning()) co_return;
  auto& adapter = status_.adapter();
  if (status_.isCacheDownloadBlockedByPlayingNonLocal(*device)) {
    status_.toast(shell::trKey("当前正在播放非本地文件，暂时禁用缓存下载"));
    co_return;
  }
  const RecordFileList selected = status_.selectedFilesForBatch(*device, files);
  // Looks at the whole selection, before cached files are dropped, so one blocked file stops the
  // batch from starting.
  if (auto reason = status_.firstCacheBlockedReasonWhenPlaying(*device, selected)) {
    status_.toast(*reason);
    co_return;
  }
  if (selected.empty()) {
    status_.toast(shell::trKey("请先勾选文件"));
    co_return;
  }
  RecordFileList toCache;
  std::copy_if(selected.begin(), selected.end(), std::back_inserter(toCache),
               [](const RecordFileTimeline& file) { return !file.isDownload; });
  if (toCache.empty()) {
    status_.toast(shell::trKey("勾选文件已全部缓存"));
    co_return;
  }
  // Counted before the name check, so refused names are not reported as already cached. With 12
  // files checked, 3 of them cached and 1 refused, skipped is 3 and 8 files run.
  const size_t skipped = selected.size() - toCache.size();
  toCache = plainNamed(toCache, "batch cache", shell::trKey("缓存失败"));
  if (toCache.empty()) co_return;
  auto self = core::guard(this);
  // The limit applies to what is left to download: 12 checked files of which 3 are cached make 9
  // and do not ask.
  if (toCache.size() >= 10 && FilePanelStatus::hasSimCard(*device)) {
    const std::optional<bool> agreed = co_await adapter.confirmBatchCacheLargeSelection();
    CORE_GUARD_OR_RETURN(self);
    if (agreed != true) co_return;
  }
  co_await adapter.runDeviceCacheDownloadTask(device, toCache, false);
  CORE_GUARD_OR_RETURN(self);
  // Shown even when the batch was cancelled, because the cancel test comes after it.
  if (skipped > 0) {
    status_.toast(shell::trKey("已跳过本地已缓存文件: @skippedCount")
                      .replace(QStringLiteral("@skippedCount"), QString::number(skipped)));
  }
  // A cancelled batch gets no completion toast; cancelBatch shows its own message.
  if (adapter.batchCancelRequested().value()) co_return;
  status_.toast(shell::trKey("缓存完成 @done/@total")
                    .replace(QStringLiteral("@done"), QString::number(adapter.batchDoneCount().value()))
                    .replace(QStringLiteral("@total"), QString::number(adapter.batchTotalCount().value())));
}

// The counterpart of startBatchCache: here the files already cached are kept and the others
// skipped. It has no playback check and no question about large selections, but it needs a folder
// before it can run.
QCoro::Task<void> FilePanelActions::startBatchExport(FilePanelDevice device, RecordFileList files) {
  if (!device || status_.isBatchRunning()) co_return;
  auto& adapter = status_.adapter();
  const RecordFileList selected = status_.selectedFilesForBatch(*device, files);
  if (selected.empty()) {
    status_.toast(shell::trKey("请先勾选文件"));
    co_return;
  }
  RecordFileList toExport;
  std::copy_if(selected.begin(), selected.end(), std::back_inserter(toExport),
               [](const RecordFileTimeline& file) { return file.isDownload; });
  if (toExport.empty()) {
    status_.toast(shell::trKey("未选中可导出的本地缓存文件"));
    co_return;
  }
  // Holds the files without a local copy. Those refused by name in the next step are not part of
  // it, since plainNamed reports them with its own toast.
  const size_t skipped = selected.size() - toExport.size();
  toExport = plainNamed(toExport, "batch export", shell::trKey("导出失败"));
  if (toExport.empty()) co_return;
  auto self = core::guard(this);
  std::optional<std::string> folder;
  // The try covers the folder choice alone, where askExportFolder can throw; the batch run below
  // lies outside it.
  try {
    folder = co_await askExportFolder();
  } catch (const std::exception& error) {
    KQLog::warn(std::string("文件面板导出异常: ") + error.what(), "FilePanel");
    status_.toast(shell::trKey("导出失败"));
    co_return;
  }
  CORE_GUARD_OR_RETURN(self);
  if (!folder) co_return;
  // The same task as for caching, with true and a folder to make it an export.
  co_await adapter.runDeviceCacheDownloadTask(device, toExport, true, *folder);
  CORE_GUARD_OR_RETURN(self);
  if (skipped > 0) {
    status_.toast(shell::trKey("已跳过未缓存文件: @skippedCount")
                      .replace(QStringLiteral("@skippedCount"), QString::number(skipped)));
  }
  if (adapter.batchCancelRequested().value()) co_return;
  status_.toast(shell::trKey("导出完成 @done/@total")
                    .replace(QStringLiteral("@done"), QString::number(adapter.batchDoneCount().value()))
                    .replace(QStringLiteral("@total"), QString::number(adapter.batchTotalCount().value())));
}

// Shared by both kinds of batch; isExport affects the closing toast and nothing else.
QCoro::Task<void> FilePanelActions::cancelBatch(FilePanelDevice device, bool isExport) {
  if (!device) co_return;
  auto& adapter = status_.adapter();
  // Set before the wait, so that a batch coroutine resuming in the meantime already sees the
  // request and leaves out its completion toast.
  adapter.batchCancelRequested().set(true);
  auto self = core::guard(this);
  co_await adapter.cancelDeviceCacheDownloadTask(device);
  CORE_GUARD_OR_RETURN(self);
  status_.toast(isExport ? shell::trKey("已取消导出") : shell::trKey("已取消缓存"));
}

QCoro::Task<void> FilePanelActions::cancelBatchCache(FilePanelDevice device) { return cancelBatch(device, false); }

QCoro::Task<void> FilePanelActions::cancelBatchExport(FilePanelDevice device) { return cancelBatch(device, true); }

QCoro::Task<void> FilePanelActions::terminateCurrentOperation(FilePanelDevice device) {
  // The kind of batch is read now, before the cancel begins, so a change of that flag during the
  // wait does not alter the message.
  return cancelBatch(device, status_.adapter().batchExporting().value());
}

}  // namespace widgets
