/*
 * Answers questions about one day's recordings, measured in seconds of the day: which file covers
 * a second, how long it lasts, how far into it a second lies and how the first ones look as JSON.
 * Lookup and listing share playableByStart(), so they agree on which entries count and in what
 * order. No state is kept between calls.
 */
#include "pages/common/replay_timeline_lookup.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace pages {
namespace replay_timeline_lookup {

constexpr long long kDaySeconds = 86400;

// The entries that play, by ascending start (equal starts keep their order).
std::vector<const widgets::RecordFileTimeline*> playableByStart(const std::vector<widgets::RecordFileTimeline>& entries) {
  // The pointers lead into the caller's vector, which must stay alive and unchanged while they are
  // used.
  std::vector<const widgets::RecordFileTimeline*> playable;
  for (const auto& entry : entries)
    if (!entry.previewOnly) playable.push_back(&entry);
  std::stable_sort(playable.begin(), playable.end(), [](auto a, auto b) { return a->startTime < b->startTime; });
  return playable;
}

}  // namespace replay_timeline_lookup

using namespace replay_timeline_lookup;

std::string replayClockText(long long seconds) {
  // The clamp also bounds the text to eight characters, which fit the buffer. 3725 gives
  // "01:02:05".
  const long long clamped = std::clamp(seconds, 0LL, kDaySeconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", clamped / 3600, clamped / 60 % 60, clamped % 60);
  return text;
}

int replayEntryDurationSeconds(const widgets::RecordFileTimeline& entry) {
  // Widened first, so that subtracting two ints cannot overflow. With start and end both 100 and a
  // duration of 30, the span is 0 and the result is 30.
  const long long span = static_cast<long long>(entry.endTime) - entry.startTime;
  if (span >= 1) return static_cast<int>(std::min<long long>(span, std::numeric_limits<int>::max()));
  return entry.duration >= 1 ? entry.duration : 0;
}

std::optional<widgets::RecordFileTimeline> findReplayTimelineFileAt(
    const std::vector<widgets::RecordFileTimeline>& entries, int secondOfDay) {
  for (const auto* entry : playableByStart(entries)) {
    const long long start = std::clamp<long long>(entry->startTime, 0, kDaySeconds);
    // A file starting at 86390 with a length of 30 ends at 86400, so 86399 is the last second it
    // holds.
    const long long end = std::clamp<long long>(start + replayEntryDurationSeconds(*entry), start, kDaySeconds);
    // Where files overlap, the one that starts earliest wins.
    if (start < end && secondOfDay >= start && secondOfDay < end) return *entry;
  }
  return std::nullopt;
}

nlohmann::ordered_json replayTimelineFileData(const widgets::RecordFileTimeline& entry) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["fileName"] = entry.fileName;
  data["fileStartSecond"] = entry.startTime;
  data["fileEndSecond"] = entry.endTime;
  data["durationSeconds"] = replayEntryDurationSeconds(entry);
  data["fileType"] = entry.fileType;
  data["isDownload"] = entry.isDownload;
  return data;
}

nlohmann::ordered_json replayTimelineRanges(const std::vector<widgets::RecordFileTimeline>& entries) {
  const auto playable = playableByStart(entries);
  nlohmann::ordered_json ranges = nlohmann::ordered_json::array();
  for (size_t i = 0; i < playable.size() && i < kMostReplayRanges; ++i) {
    nlohmann::ordered_json range = replayTimelineFileData(*playable[i]);
    // A long long keeps the sum below from overflowing. Only the texts are clamped: a file from
    // 86390 to 86420 reads "24:00:00" as its end but keeps 86420 in "fileEndSecond".
    const long long start = playable[i]->startTime;
    range["startTimeText"] = replayClockText(start);
    range["endTimeText"] = replayClockText(start + replayEntryDurationSeconds(*playable[i]));
    ranges.push_back(std::move(range));
  }
  return ranges;
}

int replayRequestedOffset(const widgets::RecordFileTimeline& entry, int secondOfDay) {
  // For a file from 36000 to 36600, second 37000 gives 1000, cut to 600; a second before the start
  // gives 0.
  const long long offset = static_cast<long long>(secondOfDay) - entry.startTime;
  return static_cast<int>(std::clamp<long long>(offset, 0, replayEntryDurationSeconds(entry)));
}

bool isSameReplayDate(const QDateTime& a, const QDateTime& b) {
  // Without this test two invalid moments would count as the same day, as their null dates compare
  // equal.
  if (!a.isValid() || !b.isValid()) return false;
  return a.toLocalTime().date() == b.toLocalTime().date();
}

std::string replayPlayTimeText(const QDateTime& moment) {
  const QDateTime local = moment.toLocalTime();
  const QString format = local.time().msec() ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")
                                             : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
  return local.toString(format).toStdString();
}

}  // namespace pages
