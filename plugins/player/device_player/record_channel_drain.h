// The bytes a device still sends after a record transfer was given up (what it had
// queued when the stop reached it). The wire marks neither where a stopped transfer
// ends nor which transfer a record belongs to, so before the channel carries the next
// download it is read empty until the device has been quiet for a while, within a time
// and a size limit.
#pragma once

#include <cstdint>
#include <functional>

namespace device_player {

struct ChannelDrainLimits {
  int32_t quietMs = 500;         // nothing came for this long: the old transfer is over
  int64_t totalMs = 5000;        // the most a drain waits
  uint64_t maxBytes = 32u << 20;  // the most it reads
};

enum class ChannelDrain {
  kQuiet,        // the channel went quiet: the next download starts clean
  kSessionGone,  // the session ended: its channels went with it
  kNotQuiet,     // bytes still came at the time or size limit
  kStopped,      // `stopped` answered true
};

// Reads and drops what arrives on the client's channel until it is quiet for
// `limits.quietMs`; `stopped` is asked between reads.
ChannelDrain DrainChannel(int64_t handle, int channel, const ChannelDrainLimits& limits,
                          const std::function<bool()>& stopped);

}  // namespace device_player
