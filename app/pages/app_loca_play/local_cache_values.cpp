/*
 * Holds calculations and parsing for cache and export that keep no state between calls. Input that
 * cannot be used comes back as an empty optional, or as 0 for a file length, so callers must test
 * the result before they start a transfer. Event parsing accepts missing or mistyped items and
 * falls back to defaults, except for the handle and the message name, without which the event is
 * dropped.
 */
#include "pages/app_loca_play/local_cache_values.h"

#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

#include "model/records/record_file_model.h"
#include "pages/app_cloud_play/cloud_replay_values.h"
#include "translations/tr.h"
#include "widgets/file_panel/file_panel_names.h"

namespace pages::local_cache {
namespace local_cache_values_parts {

constexpr int kMinimumSpanFrames = 30;
constexpr int kChannelLimit = 64;

bool keepsShortSpans(int64_t recordAlarm) { return recordAlarm == 13 || recordAlarm == 14 || recordAlarm == 15; }

std::optional<int64_t> integerAt(const engine::EncodableList& list, size_t index) {
  if (index >= list.size()) return std::nullopt;
  const engine::EncodableValue& item = list[index];
  if (item.Is<int32_t>() || item.Is<int64_t>()) return item.LongValue();
  if (const auto* real = item.GetIf<double>(); real && std::isfinite(*real) && std::fabs(*real) < 9.0e15)
    return static_cast<int64_t>(*real);
  return std::nullopt;
}

std::string textAt(const engine::EncodableList& list, size_t index) {
  if (index >= list.size()) return {};
  const auto* text = list[index].GetIf<std::string>();
  return text ? *text : std::string();
}

}  // namespace local_cache_values_parts

using namespace local_cache_values_parts;

// The order of the tests matters: an NVR channel with a cached copy still gives nvrChannel, while
// a camera with both a timeline and a copy gives cachedCopy.
CacheSourceKind chooseCacheSourceKind(bool hasTimeline, bool hasCachedCopy, bool isNvrChannel) {
  if (!hasTimeline && !hasCachedCopy) return CacheSourceKind::cardFile;
  if (hasCachedCopy && !isNvrChannel) return CacheSourceKind::cachedCopy;
  if (isNvrChannel) return CacheSourceKind::nvrChannel;
  return CacheSourceKind::cardTimeline;
}

std::optional<device::RecordTimeLineDown> timelineDownloadSpan(const model::RecordTimeLineModel& timeline) {
  if (timeline.getFrameNo(0).empty()) return std::nullopt;
  const int64_t startSeconds = timeline.startTime;
  const int64_t zoneOffset = QDateTime::fromSecsSinceEpoch(startSeconds).offsetFromUtc();
  const int64_t recordStartMs = timeline.recordStart.toMSecsSinceEpoch();
  // Adding the zone offset turns the start second into a calendar second counted as if in UTC.
  // With start 1000000, offset 3600 and recordStart at 1003600000 ms the result is 0. The division
  // drops differences below one second.
  const int64_t offset = ((startSeconds + zoneOffset) * 1000 - recordStartMs) / 1000;
  const std::vector<int64_t> frame = timeline.getFrameNo(offset);
  if (frame.empty()) return std::nullopt;
  device::RecordTimeLineDown span{timeline.recordName, static_cast<int>(frame[0]), static_cast<int>(timeline.frameLen)};
  // A span of 29 frames is refused and one of 30 passes; the exempt types pass at any length.
  if (!keepsShortSpans(timeline.recordAlarm) && span.end - span.start < kMinimumSpanFrames) return std::nullopt;
  return span;
}

// The doubling applies last: stream 3 with virtualOne 1 gives 4 * 2 = 8. An NVR channel returns
// before it.
double cacheProgressTotalScale(bool isNvrChannel, int64_t multiSensorStream, int64_t virtualOne) {
  if (isNvrChannel) return 1;
  double scale = 2;
  if (multiSensorStream == 1) scale = 3;
  else if (multiSensorStream == 3) scale = 4;
  else if (multiSensorStream == 4 || multiSensorStream == 5) scale = 5;
  return virtualOne == 1 ? scale * 2 : scale;
}

double localCacheDisplayProgress(double fraction, double scale, bool isDownload) {
  if (isDownload) return 1;
  // Written as a negated comparison so that NaN becomes 0 as well as negative values.
  if (!(fraction > 0)) fraction = 0;
  if (scale > 1) fraction /= scale;
  return cloud_play::cacheDisplayProgress(fraction);
}

std::optional<std::string> localExportTargetPath(const std::string& folderText, const std::string& recordName) {
  std::string folder = QString::fromStdString(folderText).trimmed().toStdString();
  if (folder.empty()) return std::nullopt;
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  std::string base = recordName;
  // The suffix goes before the name check, so the check sees the name that ends up in the path:
  // "D:\rec\" with "a.kq" gives "D:\rec/a".
  if (base.size() >= 3 && base.compare(base.size() - 3, 3, ".kq") == 0) base.resize(base.size() - 3);
  if (!widgets::isPlainPanelFileName(base)) return std::nullopt;
  return folder + "/" + base;
}

bool isCacheRecordMessage(const std::string& name) {
  return name.starts_with("CacheRecordSource") || name == "ExportCacheRecordSourceDone";
}

std::optional<CacheEvent> readCacheEvent(const engine::EncodableList& event) {
  const auto handle = integerAt(event, 0);
  if (!handle) return std::nullopt;
  CacheEvent read;
  read.handle = *handle;
  size_t at = 1;
  read.name = textAt(event, 1);
  // The name's position tells the two forms apart: index 1 is tried first, then index 2, and the
  // file and percent are read relative to it.
  if (!isCacheRecordMessage(read.name)) {
    read.name = textAt(event, 2);
    if (!isCacheRecordMessage(read.name)) return std::nullopt;
    at = 2;
  }
  read.file = textAt(event, at + 1);
  // Clamped while still 64 bits wide, so the narrowing to int cannot overflow; a missing percent
  // reads as 0.
  read.percent = static_cast<int>(std::clamp<int64_t>(integerAt(event, at + 2).value_or(0), -1000, 1000));
  if (const auto channel = integerAt(event, 4); channel && *channel >= 0 && *channel < kChannelLimit)
    read.channel = static_cast<int>(*channel);
  return read;
}

std::optional<std::string> cacheEndStatusKey(const std::string& name, bool isExport) {
  if (name == "CacheRecordSourceCanceled") return "操作已取消";
  // Matches by prefix, so failure names with a suffix count too, while a cancel must match
  // exactly.
  if (name.starts_with("CacheRecordSourceFailed")) return isExport ? "导出失败" : "缓存失败";
  return std::nullopt;
}

QString singleDoneText(bool isExport) {
  // The numbers are filled in after translation, so a translation may place them freely.
  return (isExport ? shell::trKey("导出完成 @done/@total") : shell::trKey("缓存完成 @done/@total"))
      .replace(QStringLiteral("@done"), QStringLiteral("1"))
      .replace(QStringLiteral("@total"), QStringLiteral("1"));
}

int64_t safeFileLength(const std::string& path) {
  if (path.empty()) return 0;
  const QFileInfo info(QString::fromStdString(path));
  return info.exists() && info.isFile() ? info.size() : 0;
}

}  // namespace pages::local_cache
