// The quiet watch of the replay loops: a replay whose source is still loading but
// brings no picture for kReplayStallMs on the player's clock has a stalled device or
// server behind it. It ends as broken, never as a recording that came to its end.
#pragma once

#include <cstdint>
#include <optional>

namespace device_player {

inline constexpr int64_t kReplayStallMs = 10000;

class ReplayStallWatch {
 public:
  explicit ReplayStallWatch(int64_t nowMs) : lastMs_(nowMs) {}

  // One pass of the loop: `quiet` when it got no picture while its source still
  // loads and it is not paused. The quiet time once it reached the stall time.
  std::optional<int64_t> Pass(bool quiet, int64_t nowMs) {
    if (!quiet) {
      lastMs_ = nowMs;
      return std::nullopt;
    }
    const int64_t quietMs = nowMs - lastMs_;
    if (quietMs < kReplayStallMs) return std::nullopt;
    return quietMs;
  }

 private:
  int64_t lastMs_;
};

}  // namespace device_player
