// The clock of the sound paths: steady milliseconds and sleeps. Tests swap in their
// own clock to check the pacing and once-a-second rules without waiting.
#pragma once

#include <cstdint>

namespace device_player {

class SoundClock {
 public:
  virtual ~SoundClock() = default;
  virtual int64_t NowMs() = 0;
  virtual void SleepMs(int64_t ms) = 0;
};

// The steady clock unless a test clock is set.
SoundClock& CurrentSoundClock();
inline int64_t SoundNowMs() { return CurrentSoundClock().NowMs(); }
// Sets the clock (nullptr: the steady clock again); returns the previous one.
SoundClock* SetSoundClock(SoundClock* clock);

}  // namespace device_player
