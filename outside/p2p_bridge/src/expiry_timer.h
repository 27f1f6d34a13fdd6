// Runs a function once after a delay on a thread of its own, unless cancelled or
// started again first. Rare waits only (one per login): each start is one thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace p2p_bridge {

class ExpiryTimer {
 public:
  ExpiryTimer() = default;
  ~ExpiryTimer();  // cancel()
  ExpiryTimer(const ExpiryTimer&) = delete;
  ExpiryTimer& operator=(const ExpiryTimer&) = delete;

  // Replaces a waiting run. Answers the run's ticket.
  uint64_t start(std::chrono::milliseconds delay, std::function<void()> onExpiry);
  // The waiting run, if any, does not happen; waits for one that already runs
  // (except from its own thread). With a ticket only while that run is the latest.
  void cancel(std::optional<uint64_t> ticket = std::nullopt);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t generation_ = 0;  // each start and cancel begins a new one
  std::thread thread_;
};

}  // namespace p2p_bridge
