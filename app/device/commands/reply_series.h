// The bound on a listing a device sends as a series of unasked replies (the card's
// type-search pages, an NVR's day segments): whatever pages or end mark the device
// claims, the series ends after a fixed number of replies or a total time, also in the
// middle of a reply that is being read.
#pragma once

#include <chrono>

#include "core/clock.h"

namespace device {

inline constexpr int kMaxSeriesReplies = 500;
inline constexpr std::chrono::seconds kMaxSeriesTime{60};

class ReplySeries {
 public:
  ReplySeries() : start_(core::Clock::instance().monotonic()) {}

  // True when one more reply may be awaited; counts it.
  [[nodiscard]] bool another() {
    if (++replies_ >= kMaxSeriesReplies) return false;
    return !expired();
  }
  // The series' time is up (also asked while one reply is read).
  bool expired() const { return core::Clock::instance().monotonic() - start_ >= kMaxSeriesTime; }

 private:
  std::chrono::milliseconds start_;
  int replies_ = 0;
};

}  // namespace device
