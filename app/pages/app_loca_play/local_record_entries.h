// A device's day of card or NVR recordings as day-timeline entries: the copies cached
// in the day's folder that the device no longer lists, the entries' start, end and type
// rules, the file that covers a second, and the time lists of NVR replay commands.
#pragma once

#include <QDate>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_loca_play/local_record_types.h"

namespace model {
class RecordFileModel;
}

namespace pages::local_play {

using RecordFiles = std::vector<std::shared_ptr<model::RecordFileModel>>;

// The device's list merged with the cached copies directly inside the day folder
// ("yyyyMMddHHmmss_ttt.mp4.kq"; the device's entry of the same record name wins),
// sorted by record time. Empty copies are never listed and are deleted unless
// `inUse` says a cache or export of the device writes them. A missing folder gives the
// list as it is.
RecordFiles getRecordFilesFromDirectory(const QString& folder, RecordFiles list,
                                        const std::function<bool(const QString& path)>& inUse);

// The files whose record time lies on the day, in list order.
RecordFiles dayFilesOf(const RecordFiles& files, const QDate& day);

// What the entries need of the cache: the path of a record's cached copy
// ("{recordName}.kq"; none without one) and a file's "duration" attribute (none when
// absent).
struct LocalCopies {
  std::function<QCoro::Task<std::optional<std::string>>(std::string recordName)> cachedPath;
  std::function<QCoro::Task<std::optional<std::string>>(std::string path)> durationAttribute;
};

// The second of the local day a file starts: its time line's start, else its record time.
int localFileStartSecond(const model::RecordFileModel& file);
// One entry per day file, in order. Without a time line a file ends after its cached
// copy's "duration", else at the next file's start but at most 300 s on (300 s for the
// last), never after 86400.
QCoro::Task<Timeline> localTimelineEntries(RecordFiles dayFiles, LocalCopies copies);

// The entry (not picture-only) whose range holds the second, earlier starts first:
// from the start up to, not including, the end (the duration when the end is not after
// the start).
std::optional<widgets::RecordFileTimeline> findLocalReplayTimelineFileAt(const Timeline& entries, int second);

// "yyyy-M-d H:m:s" read as local time, plus calendar days and seconds, as the NVR's time list
// "Y,M,D,h,m,s" without leading zeros; none for a text that is not such a time.
std::optional<std::string> calculateDateTime(const std::string& text, int days, int64_t seconds);

}  // namespace pages::local_play
