/*
 * Hands out the clock that sound code reads and sleeps on, through one atomic pointer whose null
 * value selects the built-in steady clock.
 */
#include "device_player/sound_clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace device_player {

namespace {

class SteadySoundClock final : public SoundClock {
 public:
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepMs(int64_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

SteadySoundClock steadyClock;
std::atomic<SoundClock*> currentClock{nullptr};

}  // namespace

SoundClock& CurrentSoundClock() {
  SoundClock* clock = currentClock.load();
  return clock != nullptr ? *clock : steadyClock;
}

// The clock is borrowed and must outlive its users: the talk sender keeps one reference for its
// whole loop.
SoundClock* SetSoundClock(SoundClock* clock) { return currentClock.exchange(clock); }

}  // namespace device_player
