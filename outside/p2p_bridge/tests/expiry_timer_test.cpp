// The bridge's one-shot timer: a run happens once after its delay, a cancel or a new
// start stops a waiting run, and a cancel with an old ticket leaves the newer run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "expiry_timer.h"

namespace expiry_timer_test {

using namespace std::chrono_literals;

TEST(ExpiryTimerTest, RunsOnceUnlessCancelledOrReplaced) {
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  {
    p2p_bridge::ExpiryTimer timer;
    timer.start(20ms, [&] { ++first; });
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(first, 1);

    timer.start(50ms, [&] { ++first; });
    timer.cancel();
    const uint64_t old = timer.start(1h, [&] { ++first; });
    const uint64_t latest = timer.start(30ms, [&] { ++second; });  // replaces the waiting one
    timer.cancel(old);                                             // names a run that is gone: the latest stays
    std::this_thread::sleep_for(200ms);
    EXPECT_NE(old, latest);
    EXPECT_EQ(second, 1);

    timer.start(1h, [&] { ++second; });
  }  // the destructor ends a waiting run at once
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace expiry_timer_test
