// Small rules of the cloud replay engine: the texts of times, the progress a cache
// download shows, which file names denote the same recording, the source key that
// names what the player was given, and the player's mode flag for an entry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "widgets/timeline/record_file_timeline.h"

namespace pages::cloud_play {

// hhmmss without separators, 86400 written as 000000; none outside 0..86400 (the
// caller skips the entry).
std::optional<std::string> secondsToTimeString(long long seconds);
// The value clamped to 0..1; 1 when done, otherwise at most 0.99.
double cacheDisplayProgress(double value, bool done = false);
// Equal names, or equal after both are normalised as cache file names.
bool isTargetFileName(const std::string& a, const std::string& b);

// What the player was given, named so that a new start can tell whether it differs.
enum class SourceKind { local, message, aov, cloud, segment };
std::string cloudReplaySourceKey(SourceKind kind, const std::string& fileName, const std::vector<std::string>& urls = {},
                                 std::optional<int> segmentIndex = std::nullopt);

// Whether the entry is an AOV recording (a local ".mp4" shown on the timeline counts).
bool isAovTimelineEntry(const widgets::RecordFileTimeline& entry);
// 1 when the entry plays through the player's media demuxer (AOV or a ".mp4" name),
// 0 when it plays from the cloud's own recording files.
bool usesMediaDemuxer(const widgets::RecordFileTimeline& entry);

// The exported name: a final ".kq" becomes ".mp4", a name ending in ".mp4" stays, any
// other gets ".mp4" appended (exact case).
std::string cloudExportFileName(const std::string& fileName);
// The export's path in the trimmed folder (one trailing separator dropped); none for an
// empty folder.
std::optional<std::string> cloudExportTargetPath(const std::string& folder, const std::string& fileName);
// What "cacheRecordSource" is given as its source: the file name, then "," and the
// addresses joined by ",".
std::string cloudCacheSourceText(const std::string& fileName, const std::vector<std::string>& urls);

}  // namespace pages::cloud_play
