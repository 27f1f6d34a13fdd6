// What both replay tabs read of a day timeline when the agent asks for a moment: the
// file that holds a second, the first recordings of the day as ranges, a file's data
// and its clock texts, and whether two moments fall on one local day.
#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "widgets/timeline/record_file_timeline.h"

namespace pages {

// At most this many ranges are listed.
inline constexpr size_t kMostReplayRanges = 12;

// A second of the day clamped to 0..86400 as "HH:MM:SS" (86400 gives "24:00:00").
std::string replayClockText(long long seconds);
// The entry's length: end - start when at least 1, else its duration when at least 1,
// else 0.
int replayEntryDurationSeconds(const widgets::RecordFileTimeline& entry);
// The first entry that is not picture-only, by ascending start, whose span holds the
// second. The span runs from the start (clamped to 0..86400) to start + length (clamped
// to start..86400), its end excluded, so an entry of no length never holds a second.
std::optional<widgets::RecordFileTimeline> findReplayTimelineFileAt(
    const std::vector<widgets::RecordFileTimeline>& entries, int secondOfDay);
// "fileName", "fileStartSecond", "fileEndSecond", "durationSeconds", "fileType",
// "isDownload", in this order.
nlohmann::ordered_json replayTimelineFileData(const widgets::RecordFileTimeline& entry);
// The first 12 entries that are not picture-only, by start, each its file data with
// "startTimeText" and "endTimeText" (start + length).
nlohmann::ordered_json replayTimelineRanges(const std::vector<widgets::RecordFileTimeline>& entries);
// The offset into the entry that the second asks for, clamped to 0..its length.
int replayRequestedOffset(const widgets::RecordFileTimeline& entry, int secondOfDay);
// The same local year, month and day; false when either is not valid.
bool isSameReplayDate(const QDateTime& a, const QDateTime& b);
// The moment in local time as ISO 8601 text without zone (milliseconds when not 0).
std::string replayPlayTimeText(const QDateTime& moment);

}  // namespace pages
