// The rules of the device-recording tab's cache and export that need no device or
// player: which transfer a record takes, the card timeline's download span, the shown
// progress, the export target and the reading of a cache event.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "device/records/record_timeline.h"
#include "engine/encodable_value.h"

namespace model {
class RecordTimeLineModel;
}

namespace pages::local_cache {

// The transfer the player runs (its kind argument).
enum class CacheSourceKind {
  cardFile = 0,      // the whole file over "streamid=4"
  cardTimeline = 1,  // a timeline span over the fast-play list
  cachedCopy = 2,    // the cached copy on this computer
  nvrChannel = 3,    // an NVR channel's replay slot in download mode
};

// No timeline and no cached copy: the whole file (an NVR channel too); a cached camera
// copy; an NVR channel; else the timeline.
CacheSourceKind chooseCacheSourceKind(bool hasTimeline, bool hasCachedCopy, bool isNvrChannel);

// The span of a card timeline to download, or none (no frames, or fewer than 30 frames
// for a type other than 13, 14 and 15). The start frame is the one at the recording's
// own start: its calendar second is read with the zone offset in force at that moment,
// so a recording from the other side of a daylight-saving change starts at frame 0.
std::optional<device::RecordTimeLineDown> timelineDownloadSpan(const model::RecordTimeLineModel& timeline);

// How many parts a camera's raw cache progress stands for: 1 for an NVR channel;
// multi-sensor 1 → 3, 3 → 4, 4 or 5 → 5, else 2; doubled for a virtual-one camera.
double cacheProgressTotalScale(bool isNvrChannel, int64_t multiSensorStream, int64_t virtualOne);
// The progress a file row shows: 1 once cached; otherwise the fraction over the scale,
// at most 0.99.
double localCacheDisplayProgress(double fraction, double scale, bool isDownload);

// The export target: the folder text trimmed, one trailing "\" or "/" removed, "/" and
// the record name without a trailing ".kq". None for a blank folder or a record name
// that is not a plain file name.
std::optional<std::string> localExportTargetPath(const std::string& folderText, const std::string& recordName);

// A name that starts "CacheRecordSource", or "ExportCacheRecordSourceDone".
bool isCacheRecordMessage(const std::string& name);

// One cache event of the record channel: [handle, name, file, percent, channel], or the
// long form with one more item before the name.
struct CacheEvent {
  int64_t handle = 0;
  std::string name;
  std::string file;
  int percent = 0;
  std::optional<int> channel;  // 0..63; anything else counts as none
};
std::optional<CacheEvent> readCacheEvent(const engine::EncodableList& event);

// The status an end event leaves: "操作已取消" for a cancel, "导出失败" or "缓存失败" for
// a failure; none for any other event.
std::optional<std::string> cacheEndStatusKey(const std::string& name, bool isExport);
// "缓存完成 1/1" or "导出完成 1/1", translated.
QString singleDoneText(bool isExport);

// The file's length, 0 for an empty path, a missing file or any error.
int64_t safeFileLength(const std::string& path);

}  // namespace pages::local_cache
