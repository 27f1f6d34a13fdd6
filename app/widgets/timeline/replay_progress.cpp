#include "widgets/timeline/replay_progress.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace widgets {
namespace replay_progress {

constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kEpochMsFloor = 86'400'000;  // smaller values are no epoch milliseconds
constexpr int64_t kTolerance = 2;              // seconds a reading may lie outside the file
constexpr int64_t kSumLimit = int64_t{1} << 60;

// The readings, by the names of the preference table.
enum Reading { a, b, c, d, e, f, g };

// Preference orders, priority 0 first.
constexpr std::array<Reading, 7> kSeekRelativeOrder = {a, b, c, d, e, f, g};
constexpr std::array<Reading, 7> kAbsoluteOrder = {c, a, g, d, e, b, f};
constexpr std::array<Reading, 7> kDefaultOrder = {a, b, e, f, c, d, g};

int64_t clamp(int64_t value, int64_t low, int64_t high) { return std::min(std::max(value, low), high); }

std::optional<int64_t> secondOfLocalDay(int64_t epochMs) {
  const QTime time = QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime().time();
  if (!time.isValid()) return std::nullopt;
  return time.hour() * 3600 + time.minute() * 60 + time.second();
}

}  // namespace replay_progress

int normalizeReplayTimelineProgress(const RecordFileTimeline& file, std::optional<int> current, int64_t raw,
                                    int seekOffset, ReplayProgressPreference preference) {
  using namespace replay_progress;
  const int64_t start = clamp(file.startTime, 0, kDaySeconds);
  const int64_t end0 = file.startTime < file.endTime ? file.endTime
                                                     : int64_t{file.startTime} + std::max(file.duration, 0);
  const int64_t end = clamp(end0, start, kDaySeconds);
  const int64_t offset = clamp(seekOffset, 0, end - start);

  std::array<std::optional<int64_t>, 7> readings{};
  readings[a] = start + offset + raw / 1000;
  readings[c] = raw / 1000;
  readings[d] = raw;
  readings[e] = start + raw / 1000;
  // Sums of seconds only while they cannot overflow (far larger values lie outside the day anyway).
  if (raw > -kSumLimit && raw < kSumLimit) {
    readings[b] = start + offset + raw;
    readings[f] = start + raw;
  }
  if (raw >= kEpochMsFloor) readings[g] = secondOfLocalDay(raw);

  const auto& order = preference.preferSeekRelativeTimestamp ? kSeekRelativeOrder
                      : preference.preferAbsoluteTimestamp   ? kAbsoluteOrder
                                                             : kDefaultOrder;
  std::vector<_ReplayProgressCandidate> candidates;
  for (size_t priority = 0; priority < order.size(); ++priority) {
    const auto value = readings[order[priority]];
    if (!value || *value < 0 || *value > kDaySeconds) continue;
    const bool known = std::any_of(candidates.begin(), candidates.end(),
                                   [&value](const _ReplayProgressCandidate& c) { return c.value == *value; });
    if (!known) candidates.push_back({static_cast<int>(*value), static_cast<int>(priority)});
  }
  const auto inFile = [start, end](int64_t value) { return value >= start - kTolerance && value <= end + kTolerance; };
  std::erase_if(candidates, [&inFile](const _ReplayProgressCandidate& c) { return !inFile(c.value); });

  const bool markInFile = current && inFile(*current);
  int64_t result = start + offset;
  if (!candidates.empty()) {
    const int64_t reference = markInFile ? *current : start + offset;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [markInFile, reference](const _ReplayProgressCandidate& x, const _ReplayProgressCandidate& y) {
                       const int64_t dx = std::llabs(x.value - reference), dy = std::llabs(y.value - reference);
                       if (markInFile) return dx != dy ? dx < dy : x.priority < y.priority;
                       return x.priority != y.priority ? x.priority < y.priority : dx < dy;
                     });
    result = candidates.front().value;
  } else if (markInFile) {
    return *current;
  }
  return static_cast<int>(clamp(result, 0, kDaySeconds));
}

}  // namespace widgets
