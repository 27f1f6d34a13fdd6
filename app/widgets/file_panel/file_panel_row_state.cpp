/*
 * Works in two stages: deriveFilePanelRowState gathers what a row depends on into one plain
 * struct, and the functions after it turn that struct into colours, a fill width, an icon and
 * button rules. These rules read no adapter or status themselves, so they cannot disagree about
 * the moment they describe. Within a rule the order of the tests is its priority, and within the
 * derivation later fields build on earlier ones.
 */
#include "widgets/file_panel/file_panel_row_state.h"

#include "translations/tr.h"
#include "widgets/file_panel/file_panel_names.h"
#include "widgets/file_panel/file_panel_texts.h"

namespace widgets {

namespace {

// Looks up without inserting, unlike operator[], and gives null for a missing key. The pointer is
// good only as long as the map's entry, so callers copy the value at once.
template <typename Map>
auto entryOf(const Map& map, const std::string& key) -> const typename Map::mapped_type* {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

}  // namespace

FilePanelRowState deriveFilePanelRowState(const FilePanelStatus& status, const ReplayTimelineFilePanelViewState& view,
                                          const model::DeviceModel& device, const RecordFileTimeline& file) {
  auto& adapter = status.adapter();
  const std::string id = adapter.deviceIdOf(device);
  FilePanelRowState row;
  if (const auto* name = entryOf(adapter.currentDownloadFileName(), id)) row.currentDownloadFileName = *name;
  // An entry can exist with a null Rx, so the lookup and the pointer inside it are both tested;
  // otherwise the progress stays 0.
  if (const auto* progress = entryOf(adapter.currentDownloadProgress(), id); progress && *progress)
    row.currentDownloadProgress = (*progress)->value();
  if (const auto* bytes = entryOf(adapter.currentDownloadBytes(), id)) row.currentDownloadBytes = *bytes;
  // The running download is recorded per device, not per file, so the name decides whether it
  // belongs to this row.
  row.currentDownload = normalizeCacheFileName(row.currentDownloadFileName) == normalizeCacheFileName(file.fileName);
  row.progress = file.downloadProgress;
  // The live value can only raise the stored one: a file at 0.4 with a download reporting 0.3
  // stays at 0.4.
  if (row.currentDownload && row.currentDownloadProgress > row.progress) row.progress = row.currentDownloadProgress;
  // The raw progress is scaled first and the shown value is made from the scaled one. The text and
  // the finishing test use the scaled value, the fill the shown one.
  row.scaledProgress = status.normalizeCacheProgressByTotalScale(file, row.progress);
  row.shownProgress = status.displayCacheProgress(device, file, row.scaledProgress);
  row.caching = status.isFileCaching(device, file);
  row.finishing = row.caching && row.scaledProgress >= 0.999;
  row.progressText = file_panel_texts::cacheProgressText(row.scaledProgress);
  row.downloadLine = row.currentDownload && row.caching && row.currentDownloadBytes > 0;
  // The bounds are strict, so neither an untouched file nor a complete one shows a bar left over
  // from an earlier download.
  row.inactiveProgress =
      adapter.shouldShowInactiveDownloadProgress() && row.shownProgress > 0 && row.shownProgress < 1;
  row.progressShown = row.caching || row.inactiveProgress;
  row.active = status.isCurrentPlayingFile(device, file) || row.caching || row.inactiveProgress;
  const std::string key = status.fileKey(device, file);
  row.selected = view.selectedFileKey.value() == key;
  row.batchCurrent = view.batchExecutingFileKey.value() == key;
  if (auto reason = adapter.cacheBlockedReasonWhenPlaying(device, file.fileName); reason && !reason->isEmpty())
    row.reason = reason;
  row.cached = file.isDownload;
  // Among downloaded files only type 3 offers deletion; the others offer caching again.
  row.deleteMode = file.isDownload && file.fileType == 3;
  row.batchRuns = status.isBatchRunning();
  row.blocked = status.isCacheDownloadBlockedByPlayingNonLocal(device);
  return row;
}

FilePanelRowLook filePanelRowLook(const FilePanelRowState& row, const FilePanelRowPalette& palette) {
  static const QColor amber(0xFF, 0xB3, 0x00);
  // The batch's file stays amber even when it is also playing or selected, and a cached row that
  // is selected gets the stronger 0.15 fill instead of 0.08.
  if (row.batchCurrent)
    return {FilePanelRowLookKind::batchCurrent, withAlpha(amber, 0.18), withAlpha(amber, 0.95), 1.5};
  if (row.active || row.selected)
    return {FilePanelRowLookKind::activeOrSelected, withAlpha(palette.device, 0.15), withAlpha(palette.device, 0.85),
            1.2};
  if (row.cached)
    return {FilePanelRowLookKind::cached, withAlpha(palette.device, 0.08), withAlpha(palette.device, 0.5), 1.0};
  return {FilePanelRowLookKind::plain, withAlpha(palette.card, 0.55), withAlpha(palette.divider, 0.5), 0.8};
}

std::optional<double> filePanelRowFillFraction(const FilePanelRowState& row) {
  if (!row.progressShown) return std::nullopt;
  // Zero progress still gives a sliver of 4 percent, so a download that has just begun is visible;
  // values above 1 are capped to keep the fill inside the row.
  return row.shownProgress <= 0 ? 0.04 : std::min(row.shownProgress, 1.0);
}

FilePanelCacheIcon filePanelCacheIcon(const FilePanelRowState& row) {
  // The spinner replaces the button, so it gives way whenever a batch, a block or a reason applies
  // and the row needs its ordinary icon and tooltip.
  if (row.caching && !row.batchRuns && !row.blocked && !row.reason) return FilePanelCacheIcon::spinner;
  if (row.deleteMode) return FilePanelCacheIcon::remove;
  return row.cached ? FilePanelCacheIcon::refresh : FilePanelCacheIcon::download;
}

FilePanelButtonRule filePanelCacheButton(const FilePanelRowState& row) {
  FilePanelButtonRule rule;
  // A reason explains itself in the tooltip but does not disable the button; only a batch or a
  // block does. A block is named first even during a batch.
  rule.enabled = !row.batchRuns && !row.blocked;
  rule.dimmed = !rule.enabled;
  if (row.blocked)
    rule.tooltip = shell::trKey("当前正在播放非本地文件，暂时禁用缓存下载");
  else if (row.reason)
    rule.tooltip = *row.reason;
  else if (row.batchRuns)
    rule.tooltip = shell::trKey("批量任务执行中");
  else if (row.caching)
    rule.tooltip = row.progressText;
  else if (row.deleteMode)
    rule.tooltip = shell::trKey("删除");
  else if (row.cached)
    rule.tooltip = shell::trKey("重新缓存");
  else
    rule.tooltip = shell::trKey("缓存");
  return rule;
}

FilePanelButtonRule filePanelExportButton(const FilePanelRowState& row) {
  FilePanelButtonRule rule;
  // Enabled and dimmed differ here: an uncached file with no batch, caching or block is drawn
  // dimmed yet can be pressed. A block stops only uncached files, so a cached one can be exported
  // during non-local playback.
  rule.enabled = !row.batchRuns && !row.caching && !(row.blocked && !row.cached);
  rule.dimmed = row.batchRuns || row.caching || !row.cached;
  if (row.batchRuns)
    rule.tooltip = shell::trKey("批量任务执行中");
  else if (row.caching)
    rule.tooltip = row.progressText;
  else if (row.blocked && !row.cached)
    rule.tooltip = shell::trKey("正在缓存播放文件,请稍候");
  else
    rule.tooltip = shell::trKey("导出");
  return rule;
}

}  // namespace widgets
