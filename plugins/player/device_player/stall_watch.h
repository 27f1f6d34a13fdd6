// The quiet watch of a stream: a replay whose source is still loading but brings no
// picture, or a talk whose device takes none of its sound, for "replayTalkStallMs" (the
// client's durations) on the player's clock has a stalled device or server behind it.
// It ends as broken (a replay never as a recording that came to its end).
#pragma once

#include <cstdint>
#include <optional>

#include "basedeps/durations.h"

namespace device_player {

class StallWatch {
 public:
  explicit StallWatch(int64_t nowMs) : lastMs_(nowMs) {}

  // One pass of the loop: `quiet` when it brought nothing (a replay: no picture while
  // its source still loads and it is not paused). The quiet time once it reached the
  // stall time.
  std::optional<int64_t> Pass(bool quiet, int64_t nowMs) {
    if (!quiet) {
      lastMs_ = nowMs;
      return std::nullopt;
    }
    const int64_t quietMs = nowMs - lastMs_;
    if (quietMs < basedeps::clientDuration("replayTalkStallMs").count()) return std::nullopt;
    return quietMs;
  }
  // How long the stream has brought nothing.
  int64_t QuietMs(int64_t nowMs) const { return nowMs - lastMs_; }

 private:
  int64_t lastMs_;
};

}  // namespace device_player
