/*
 * Builds the header's rows from a single reading of the adapter's and the status's flags, so icon,
 * tooltip and enabled rule within a row agree. The press callbacks hold the logic by pointer and
 * the device and file list as captured copies, and they launch coroutines without waiting for
 * them. The logic must therefore outlive the returned rows, and a press works on the file list as
 * it was when the rows were built.
 */
#include "widgets/file_panel/file_panel_header_buttons.h"

#include "core/coro.h"
#include "translations/tr.h"

namespace widgets {

std::vector<FilePanelHeaderButton> filePanelHeaderButtons(ReplayTimelineFilePanelLogic& logic,
                                                          const FilePanelDevice& device, const RecordFileList& files) {
  auto& adapter = logic.adapter();
  const auto& status = logic.status();
  const bool caching = adapter.batchCaching().value();
  const bool exporting = adapter.batchExporting().value();
  // The device is dereferenced from here on without a check, so the caller must pass a non-null
  // one.
  const bool blocked = status.isCacheDownloadBlockedByPlayingNonLocal(*device);
  const bool playing = adapter.isPlaybackActive(*device);
  const bool hasPlayingName = !adapter.currentPlayingFileName(*device).empty();
  const bool operating = status.hasOperationInProgress(*device);
  auto* owner = &logic;

  // The first matching case wins. A running batch cache offers its cancel text even while
  // non-local playback blocks downloads, which keeps the tooltip in step with the stop icon.
  QString cacheTip;
  if (caching)
    cacheTip = shell::trKey("取消缓存");
  else if (blocked)
    cacheTip = shell::trKey("当前正在播放非本地文件，暂时禁用缓存下载");
  else if (auto reason = status.firstCacheBlockedReasonWhenPlaying(*device, files); reason && !reason->isEmpty())
    cacheTip = *reason;
  else
    cacheTip = shell::trKey("缓存");

  const QString noPlaying = shell::trKey("当前没有正在播放的文件");
  std::vector<FilePanelHeaderButton> buttons;
  // With blocked and caching both true, blocked && !caching is false, so a running batch can still
  // be cancelled; with blocked alone the button is off. A per-file reason changes only the tooltip
  // and leaves the button enabled.
  buttons.push_back({"batchCache", caching ? FilePanelHeaderIcon::stopCircle : FilePanelHeaderIcon::download,
                     cacheTip, !exporting && !(blocked && !caching), [owner, device, files] {
                       if (owner->adapter().batchCaching().value())
                         core::launch(owner->cancelBatchCache(device), "file panel cancelBatchCache");
                       else
                         core::launch(owner->startBatchCache(device, files), "file panel startBatchCache");
                     }});
  // Batch cache and batch export exclude each other: each button is off during the other's run but
  // stays on during its own, where a press cancels.
  buttons.push_back({"batchExport", exporting ? FilePanelHeaderIcon::stopCircle : FilePanelHeaderIcon::sendToDevice,
                     exporting ? shell::trKey("取消导出") : shell::trKey("导出"), !caching,
                     [owner, device, files] {
                       if (owner->adapter().batchExporting().value())
                         core::launch(owner->cancelBatchExport(device), "file panel cancelBatchExport");
                       else
                         core::launch(owner->startBatchExport(device, files), "file panel startBatchExport");
                     }});
  buttons.push_back({"terminate", FilePanelHeaderIcon::cancelCircle, shell::trKey("终止操作"), operating,
                     [owner, device] { core::launch(owner->terminateCurrentOperation(device), "file panel terminateCurrentOperation"); }});
  buttons.push_back({"stopPlayback", FilePanelHeaderIcon::stopCircle,
                     playing ? shell::trKey("停止播放") : noPlaying, playing,
                     [owner, device] { core::launch(owner->stopCurrentPlayback(device), "file panel stopCurrentPlayback"); }});
  // Follows the playing file's name and not the playback flag, because locating searches the list
  // by that name; this row and the stop row can therefore differ.
  buttons.push_back({"locate", FilePanelHeaderIcon::target,
                     hasPlayingName ? shell::trKey("定位当前播放文件") : noPlaying, hasPlayingName,
                     [owner, device] { core::launch(owner->locateCurrentPlayingFile(device), "file panel locateCurrentPlayingFile"); }});
  return buttons;
}

}  // namespace widgets
