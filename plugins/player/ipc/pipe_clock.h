// The clocks of the render pipe: the steady clock for intervals and time-outs, the
// wall clock for the frames' time stamps.
#pragma once

#include <chrono>
#include <cstdint>

namespace ipc {

inline int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline uint64_t WallClockMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

}  // namespace ipc
