#include "crash/zone_offsets.h"

namespace runner::crash {
namespace {

// Offsets change at most twice a year and never twice within this step.
constexpr std::time_t kStep = 12 * 3600;
constexpr std::time_t kLookBack = 24 * 3600;
constexpr std::time_t kHorizon = std::time_t{15} * 366 * 24 * 3600;

long LocalOffset(std::time_t moment) {
  std::tm local {};
  return localtime_r(&moment, &local) ? local.tm_gmtoff : 0;
}

}  // namespace

void ZoneOffsets::Prepare(std::time_t from) {
  tzset();
  count_ = 0;
  std::time_t at = from - kLookBack;
  first_offset_ = LocalOffset(at);
  long offset = first_offset_;
  for (const std::time_t end = from + kHorizon; at < end && count_ < kCapacity; at += kStep) {
    const long next = LocalOffset(at + kStep);
    if (next == offset) continue;
    // The change lies in (at, at + kStep]: find its first second.
    std::time_t before = at, after = at + kStep;
    while (after - before > 1) {
      const std::time_t middle = before + (after - before) / 2;
      (LocalOffset(middle) == offset ? before : after) = middle;
    }
    changes_[count_++] = Change{after, next};
    offset = next;
  }
}

long ZoneOffsets::OffsetAt(std::time_t moment) const {
  long offset = first_offset_;
  for (std::size_t i = 0; i < count_ && changes_[i].at <= moment; ++i) offset = changes_[i].offset;
  return offset;
}

}  // namespace runner::crash
