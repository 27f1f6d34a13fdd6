/*
 * Reads one client channel and drops the bytes until a wait of the full quiet time brings none.
 * The client handle is held for the whole loop and released on each way out. A pass asks
 * `stopped`, then checks the deadline, then reads, so a stop is noticed after at most one read's
 * wait.
 */
#include "device_player/record_channel_drain.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "p2p/p2p_client.h"
#include "plugin/player_log.h"

namespace device_player {

namespace {

constexpr int kDrainPiece = 64 * 1024;

// The client handle, held for the drain.
class HeldHandle {
 public:
  // A release is paired only with an acquire that succeeded; after a failed one DrainChannel
  // returns before it reads.
  explicit HeldHandle(int64_t handle) : handle_(handle), held_(p2p_client_acquire(handle) == P2P_OK) {}
  ~HeldHandle() {
    if (held_) p2p_client_release(handle_);
  }
  HeldHandle(const HeldHandle&) = delete;
  HeldHandle& operator=(const HeldHandle&) = delete;
  bool held() const { return held_; }

 private:
  int64_t handle_;
  bool held_;
};

}  // namespace

ChannelDrain DrainChannel(int64_t handle, int channel, const ChannelDrainLimits& limits,
                          const std::function<bool()>& stopped) {
  const HeldHandle held(handle);
  if (!held.held()) return ChannelDrain::kSessionGone;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.totalMs);
  std::vector<uint8_t> piece(kDrainPiece);
  uint64_t drained = 0;
  ChannelDrain outcome = ChannelDrain::kNotQuiet;
  while (true) {
    if (stopped && stopped()) {
      outcome = ChannelDrain::kStopped;
      break;
    }
    const int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // The wait is cut to the time left: with quietMs 500 and 200 ms to go it is 200.
    const int wait = static_cast<int>(std::min<int64_t>(limits.quietMs, left));
    int size = kDrainPiece;
    const int rc = p2p_client_read(handle, channel, piece.data(), &size, wait);
    drained += static_cast<uint64_t>(std::max(size, 0));
    if (drained > limits.maxBytes) break;
    if (rc == P2P_OK) continue;
    if (rc != P2P_ERR_TIMEOUT) {
      outcome = ChannelDrain::kSessionGone;
      break;
    }
    // Only a full quietMs without bytes counts as quiet. After the 200 ms wait above, the deadline
    // ends the loop as kNotQuiet.
    if (size <= 0 && wait >= limits.quietMs) {
      outcome = ChannelDrain::kQuiet;
      break;
    }
  }
  if (drained > 0 || outcome == ChannelDrain::kNotQuiet) {
    PLAYER_LOG(warn, "Record channel drain: client=%lld channel=%d dropped %llu bytes of a stopped transfer, %s",
               static_cast<long long>(handle), channel, static_cast<unsigned long long>(drained),
               outcome == ChannelDrain::kNotQuiet ? "still sending" : "done");
  }
  return outcome;
}

}  // namespace device_player
