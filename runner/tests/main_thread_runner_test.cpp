/*
 * Checks that MainThreadRunner brings tasks and timer callbacks to the UI thread, which here is
 * the test's own thread. Tasks posted from other threads and timer callbacks wait in the event
 * loop, so nothing of them runs until a test pumps it with pumpUntil or pumpFor. The tests rely on
 * this: they leave the loop idle to catch the state between queueing and running, then pump to see
 * the result. Pumping on after the expected result shows that nothing runs twice.
 */
#include "main_thread_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs the UI thread's event loop until `done` or the limit passes.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.hasExpired(limit.count())) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The condition is never met, so this runs for the full time and the false result is ignored.
// Tests use it to show that nothing more arrives.
void pumpFor(std::chrono::milliseconds duration) {
  pumpUntil([] { return false; }, duration);
}

TEST(MainThreadRunner, PostFromUiThreadRunsBeforeReturning) {
  MainThreadRunner runner;
  EXPECT_TRUE(runner.isMainThread());
  bool ran = false;
  runner.post([&] { ran = true; });
  EXPECT_TRUE(ran);

  // Starts as true so that the check passes only if the thread really stored false.
  bool other_is_main = true;
  std::thread([&] { other_is_main = runner.isMainThread(); }).join();
  EXPECT_FALSE(other_is_main);
}

TEST(MainThreadRunner, PostsFromOtherThreadsRunOnceEachOnUiThreadInPostingOrder) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 300;
  MainThreadRunner runner;
  std::vector<std::vector<int>> seen(kThreads);  // touched on the UI thread only
  // Plain integers are enough, because the tasks that change them run on the UI thread, as does
  // the test itself.
  int off_ui_thread = 0;
  int total = 0;

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        runner.post([&, t, i] {
          if (!runner.isMainThread()) ++off_ui_thread;
          seen[t].push_back(i);
          ++total;
        });
      }
    });
  }
  for (auto& p : posters) p.join();
  EXPECT_EQ(total, 0) << "posted tasks wait for the UI thread's event loop";

  ASSERT_TRUE(pumpUntil([&] { return total == kThreads * kPerThread; }));
  // The wait above ends as soon as the total reaches 8 * 300 = 2400; this gives a task that runs
  // twice time to push it higher.
  pumpFor(20ms);
  EXPECT_EQ(total, kThreads * kPerThread);
  EXPECT_EQ(off_ui_thread, 0);
  std::vector<int> expected(kPerThread);
  // Order is promised per posting thread, 0 to 299 here, and not between threads.
  for (int i = 0; i < kPerThread; ++i) expected[i] = i;
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], expected) << "thread " << t;
}

TEST(MainThreadRunner, InstalledRunnerCarriesPostToMainThread) {
  IMainThreadRunner::setInstance(std::make_unique<MainThreadRunner>());
  std::atomic<bool> on_ui{false};
  std::thread([&] { PostToMainThread([&] { on_ui = IMainThreadRunner::instance()->isMainThread(); }); }).join();
  EXPECT_TRUE(pumpUntil([&] { return on_ui.load(); }));
  // The instance is process-wide, so it is removed before the next test.
  IMainThreadRunner::setInstance(nullptr);
}

TEST(MainThreadRunner, OneShotTimerFiresOnceOnUiThreadThenIsUnknown) {
  MainThreadRunner runner;
  int fired = 0;
  bool on_ui = false;
  QElapsedTimer elapsed;
  elapsed.start();
  const uint32_t id = runner.scheduleOnce(
      [&] {
        ++fired;
        on_ui = runner.isMainThread();
      },
      30);
  ASSERT_TRUE(pumpUntil([&] { return fired > 0; }));
  EXPECT_GE(elapsed.elapsed(), 30);
  pumpFor(60ms);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(on_ui);
  EXPECT_FALSE(runner.cancel(id));
}

TEST(MainThreadRunner, RepeatingTimerFiresUntilCancelled) {
  MainThreadRunner runner;
  int fired = 0;
  // Captured by reference and assigned below. The callback cannot see the initial 0, since it runs
  // only once the loop is pumped.
  uint32_t id = 0;
  bool cancelled = false;
  id = runner.scheduleRepeating(
      [&] {
        if (++fired == 3) cancelled = runner.cancel(id);  // a callback may cancel its own timer
      },
      5);
  ASSERT_TRUE(pumpUntil([&] { return fired >= 3; }));
  EXPECT_TRUE(cancelled);
  // Callbacks collected before the cancel still run; after them, nothing more.
  pumpFor(50ms);
  const int settled = fired;
  pumpFor(50ms);
  EXPECT_EQ(fired, settled);
  EXPECT_FALSE(runner.cancel(id));
}

TEST(MainThreadRunner, CollectedOneShotCannotBeCancelledButRunsOnce) {
  MainThreadRunner runner;
  int fired = 0;
  const uint32_t id = runner.scheduleOnce([&] { ++fired; }, 1);
  // No event processing: the timer thread collects it and queues the callback.
  std::this_thread::sleep_for(100ms);
  // The timer is already collected, so its id is unknown although the callback has not run yet.
  EXPECT_FALSE(runner.cancel(id));
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(pumpUntil([&] { return fired == 1; }));
  pumpFor(20ms);
  EXPECT_EQ(fired, 1);
}

TEST(MainThreadRunner, TimerIdsStartAtOneAndCancelAllRemovesEveryTimer) {
  MainThreadRunner runner;
  int fired = 0;
  // A braced list is evaluated from left to right, so the ids come out in this order.
  std::vector<uint32_t> ids = {
      runner.scheduleOnce([&] { ++fired; }, 20),
      runner.scheduleRepeating([&] { ++fired; }, 20),
      runner.scheduleOnce([&] { ++fired; }, 25),
  };
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
  runner.cancelAll();
  pumpFor(80ms);
  EXPECT_EQ(fired, 0);
  for (uint32_t id : ids) EXPECT_FALSE(runner.cancel(id));
  // cancelAll does not restart the numbering: after 1, 2 and 3 the next id is 4.
  EXPECT_EQ(runner.scheduleOnce([] {}, 1000), 4u);
  EXPECT_TRUE(runner.cancel(4));
}

TEST(MainThreadRunner, DestructionWakesTheTimerThreadAndDropsPendingTimers) {
  // Lives outside the block, so a callback that outlasts the runner would still be counted.
  int fired = 0;
  {
    MainThreadRunner runner;
    runner.scheduleOnce([&] { ++fired; }, 60 * 60 * 1000);
    runner.scheduleRepeating([&] { ++fired; }, 1);
    std::this_thread::sleep_for(10ms);  // repeating callbacks queue up, unrun
  }                                     // returns at once although the timer thread waits for the hour-long timer
  pumpFor(20ms);
  EXPECT_EQ(fired, 0);
}

}  // namespace
