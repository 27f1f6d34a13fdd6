// Whether a talk reaches its device. After each paced packet the sender tells how many
// bytes of the talk channel still wait to be handed to the network (none known without
// a live source or after a failed session). The device takes the talk while that queue
// is empty or shrinking; a device that takes nothing for the stall time has stalled
// (the channel's buffers are small, so its queue grows within seconds of the device
// ceasing to read).
#pragma once

#include <cstdint>
#include <optional>

#include "device_player/stall_watch.h"

namespace device_player {

class TalkDelivery {
 public:
  explicit TalkDelivery(int64_t nowMs) : watch_(nowMs) {}

  // The quiet time once the device has taken nothing for the stall time.
  std::optional<int64_t> Pass(std::optional<uint32_t> queued, int64_t nowMs) {
    const bool taken = queued && (*queued == 0 || (lastQueued_ && *queued < *lastQueued_));
    lastQueued_ = queued;
    return watch_.Pass(!taken, nowMs);
  }

 private:
  StallWatch watch_;
  std::optional<uint32_t> lastQueued_;
};

}  // namespace device_player
