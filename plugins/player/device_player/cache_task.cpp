/*
 * Turns raw readings of a cache task into percentages: device time stamps, download percentages or
 * byte counts, with state kept between calls.
 */
#include "device_player/cache_task.h"

#include <algorithm>

namespace device_player {

int32_t NvrCacheProgress::Update(uint32_t stamp, int64_t duration) {
  // Checked before the start is set, so the finish marker never becomes the start. From 1000 with
  // duration 400, stamp 1100 gives 25.
  if (stamp == kNvrFinishedStamp) return 100;
  if (start_ < 0) start_ = stamp;
  if (duration <= 0) return 0;
  const int64_t elapsed = std::clamp<int64_t>(int64_t{stamp} - start_, 0, duration);
  return static_cast<int32_t>(std::clamp<int64_t>(elapsed * 100 / duration, 0, 100));
}

CacheStallWatch::Verdict CacheStallWatch::Update(int32_t progress, int32_t received_bytes, int64_t now_ms) {
  if (progress == last_ && received_bytes <= 0) {
    return now_ms - since_ >= kCacheStallMs ? Verdict::kStalled : Verdict::kUnchanged;
  }
  const bool changed = progress != last_;
  last_ = progress;
  // Reached on a new percentage or new bytes; both restart the clock.
  since_ = now_ms;
  return changed ? Verdict::kProgressed : Verdict::kUnchanged;
}

int32_t ByteCacheProgress::Add(int32_t received_bytes, int64_t size) {
  total_ += static_cast<uint32_t>(std::max(0, received_bytes));
  if (size <= 0) return 0;
  const double percent = static_cast<double>(total_) * 100.0 / static_cast<double>(size);
  return std::max(0, static_cast<int32_t>(std::min(percent, 2147483647.0)));
}

}  // namespace device_player
