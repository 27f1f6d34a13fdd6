/*
 * Each run is a thread that waits until its deadline or until generation_ differs from the number
 * it captured. Starting and cancelling both raise that number under the mutex, wake the waiter and
 * join it after unlocking.
 */
#include "expiry_timer.h"

namespace p2p_bridge {
namespace {

void finish(std::thread thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id())
    thread.detach();  // cancelled from its own run
  else
    thread.join();
}

}  // namespace

ExpiryTimer::~ExpiryTimer() { cancel(); }

uint64_t ExpiryTimer::start(std::chrono::milliseconds delay, std::function<void()> onExpiry) {
  std::thread previous;
  uint64_t ticket = 0;
  {
    std::lock_guard lock(mutex_);
    const uint64_t generation = ++generation_;  // also ends the previous wait
    ticket = generation;
    const auto deadline = std::chrono::steady_clock::now() + delay;
    previous = std::move(thread_);
    thread_ = std::thread([this, generation, deadline, onExpiry = std::move(onExpiry)] {
      {
        std::unique_lock wait(mutex_);
        if (changed_.wait_until(wait, deadline, [&] { return generation_ != generation; })) return;
      }
      // Runs without mutex_, so the function may itself call cancel().
      onExpiry();
    });
  }
  changed_.notify_all();
  // Joining under mutex_ would deadlock, as the waiter needs it to wake.
  finish(std::move(previous));
  return ticket;
}

void ExpiryTimer::cancel(std::optional<uint64_t> ticket) {
  std::thread running;
  {
    std::lock_guard lock(mutex_);
    // With ticket 1 and a second start, generation_ is 2, so cancel(1) leaves the newer run alone.
    if (ticket && *ticket != generation_) return;  // a later run replaced it
    ++generation_;
    running = std::move(thread_);
  }
  changed_.notify_all();
  finish(std::move(running));
}

}  // namespace p2p_bridge
