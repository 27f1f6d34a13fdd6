/*
 * Checks the clocks and the sleeps built on them. Most tests use a FakeClock, whose time moves
 * only when the test advances it, so due times can be compared exactly; ScopedClock installs one
 * as the global instance where sleepFor has to see it. The SystemClock tests run the Qt event loop
 * for a few real milliseconds instead, and so check counts and states rather than exact times.
 */
#include <gtest/gtest.h>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/coro.h"
#include "core/fake_clock.h"

namespace core {
namespace {

using namespace std::chrono_literals;

TEST(FakeClockTest, RunsDueTimersInDueOrderWithTiesInScheduleOrder) {
  FakeClock clock;
  std::vector<std::string> fired;
  clock.singleShot(30ms, nullptr, [&] { fired.push_back("30"); });
  clock.singleShot(10ms, nullptr, [&] { fired.push_back("10a"); });
  clock.singleShot(10ms, nullptr, [&] { fired.push_back("10b"); });
  clock.singleShot(50ms, nullptr, [&] { fired.push_back("50"); });
  // At 29 ms only the two 10 ms timers are due. The next millisecond reaches 30 exactly, which
  // shows that a timer runs at its due time and not just after it.
  clock.advance(29ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"10a", "10b"}));
  clock.advance(1ms);
  EXPECT_EQ(fired.back(), "30");
  EXPECT_EQ(clock.pendingTimers(), 1u);
  EXPECT_EQ(clock.monotonicMs(), 30);
}

TEST(FakeClockTest, CallbacksSeeTheirDueTime) {
  FakeClock clock;
  const QDateTime start = clock.now();
  int64_t seenMonotonic = -1;
  QDateTime seenWall;
  clock.singleShot(400ms, nullptr, [&] {
    seenMonotonic = clock.monotonicMs();
    seenWall = clock.now();
  });
  clock.advance(1000ms);
  // The clock steps to each due time on its way: the callback reads 400, not the 1000 at which the
  // advance ends.
  EXPECT_EQ(seenMonotonic, 400);
  EXPECT_EQ(start.msecsTo(seenWall), 400);
  EXPECT_EQ(start.msecsTo(clock.now()), 1000);
}

TEST(FakeClockTest, CancelledTimersAndTimersOfDeadContextsDoNotRun) {
  FakeClock clock;
  int calls = 0;
  TimerHandle cancelled = clock.singleShot(10ms, nullptr, [&] { ++calls; });
  auto context = std::make_unique<QObject>();
  TimerHandle orphan = clock.repeating(10ms, context.get(), [&] { ++calls; });
  EXPECT_TRUE(cancelled.isActive());
  cancelled.cancel();
  // A second cancel must do no harm.
  cancelled.cancel();
  // The repeating timer is never cancelled by hand; the death of its context alone has to stop it.
  context.reset();
  clock.advance(100ms);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(cancelled.isActive());
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(FakeClockTest, TimersScheduledByCallbacksRunWithinTheSameAdvance) {
  FakeClock clock;
  std::vector<int64_t> fired;
  clock.singleShot(10ms, nullptr, [&] {
    fired.push_back(clock.monotonicMs());
    clock.singleShot(15ms, nullptr, [&] { fired.push_back(clock.monotonicMs()); });
    clock.singleShot(100ms, nullptr, [&] { fired.push_back(clock.monotonicMs()); });
  });
  clock.advance(50ms);
  // Delays set in a callback count from that callback's due time: 10 + 15 = 25 falls within this
  // advance, while 10 + 100 = 110 waits for the next one. Counting from the end of the advance
  // would give 65 and 150.
  EXPECT_EQ(fired, (std::vector<int64_t>{10, 25}));
  clock.advance(60ms);
  EXPECT_EQ(fired, (std::vector<int64_t>{10, 25, 110}));
}

TEST(FakeClockTest, RepeatingTimerRunsEachIntervalUntilCancelledFromItsCallback) {
  FakeClock clock;
  std::vector<int64_t> fired;
  // Declared before the timer starts, because the callback captures it by reference to cancel
  // itself. The 1000 ms advance leaves room for 50 runs, so stopping at three is the cancel's
  // doing.
  TimerHandle handle;
  handle = clock.repeating(20ms, nullptr, [&] {
    fired.push_back(clock.monotonicMs());
    if (fired.size() == 3) handle.cancel();
  });
  clock.advance(1000ms);
  EXPECT_EQ(fired, (std::vector<int64_t>{20, 40, 60}));
  EXPECT_FALSE(handle.isActive());
}

TEST(FakeClockTest, SetNowMovesWallTimeOnly) {
  FakeClock clock;
  const QDateTime later(QDate(2030, 6, 1), QTime(8, 0));
  clock.advance(5ms);
  clock.setNow(later);
  EXPECT_EQ(clock.now(), later);
  EXPECT_EQ(clock.monotonicMs(), 5);
}

// The marks are held by reference across the wait, so the vector has to outlive the coroutine.
QCoro::Task<void> sleepThenMark(std::chrono::milliseconds delay, std::vector<int64_t>& marks) {
  co_await sleepFor(delay);
  marks.push_back(Clock::instance().monotonicMs());
}

TEST(FakeClockTest, SleepForIsDrivenByTheInstalledClock) {
  FakeClock clock;
  ScopedClock installed(clock);
  std::vector<int64_t> marks;
  // Both coroutines run up to their sleep at the call and go on without their discarded tasks. The
  // later call has the shorter delay and so wakes first.
  sleepThenMark(10min, marks);  // a ten-minute limit
  sleepThenMark(20s, marks);
  clock.advance(19999ms);
  EXPECT_TRUE(marks.empty());
  clock.advance(1ms);
  EXPECT_EQ(marks, (std::vector<int64_t>{20000}));
  // This ends at 620000 ms, yet the long sleep marks 600000, its own due time.
  clock.advance(600000ms);
  EXPECT_EQ(marks, (std::vector<int64_t>{20000, 600000}));
}

// Cache ages are compared to the microsecond: preciseNow follows every microsecond
// advanced, while now(), monotonic() and the timers move by whole milliseconds.
QCoro::Task<void> holdWhileAsleep(std::shared_ptr<int> held, QObject* owner, std::vector<std::string>& log) {
  try {
    co_await sleepFor(1s, owner);
    log.push_back("woke " + std::to_string(*held));
  } catch (const WaitAbandoned&) {
    log.push_back("abandoned");
    // Passed on after logging, so the abandoned wait still ends the coroutine as an exception that
    // launch has to deal with.
    throw;
  }
}

// A sleep belongs to its owner: the owner going first ends the sleeping coroutine at
// once, runs nothing that followed the wait and frees what the frame held; an owner that
// stays changes nothing.
TEST(SleepForTest, ASleepEndsWithItsOwnerAndOtherwiseByItsTimer) {
  FakeClock clock;
  ScopedClock installed(clock);
  for (const bool ownerGoes : {true, false}) {
    SCOPED_TRACE(ownerGoes ? "the owner goes" : "the owner stays");
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = held;
    std::vector<std::string> log;
    auto owner = std::make_unique<QObject>();
    // Moving the pointer in leaves the coroutine as its only owner, so the weak pointer expires
    // exactly when the frame is freed.
    launch(holdWhileAsleep(std::move(held), owner.get(), log), "sleep");
    clock.advance(999ms);
    EXPECT_TRUE(log.empty());
    if (ownerGoes) owner.reset();
    // No time passes between the owner's end and this check, so the frame must be freed by the
    // destruction itself and not by the timer.
    EXPECT_EQ(watch.expired(), ownerGoes);
    clock.advance(1ms);
    EXPECT_EQ(log, std::vector<std::string>{ownerGoes ? "abandoned" : "woke 7"});
    EXPECT_TRUE(watch.expired());
    // In the case where the owner stayed, its death after the sleep has finished must not add a
    // second log line.
    owner.reset();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(clock.pendingTimers(), 0u);
  }
}

TEST(FakeClockTest, AdvanceMicrosMovesPreciseTimeAndRunsTimersByTheirMilliseconds) {
  FakeClock clock;
  const PreciseTime start = clock.preciseNow();
  EXPECT_EQ(start, PreciseTime(std::chrono::milliseconds(clock.nowMsSinceEpoch())));
  int fired = 0;
  clock.singleShot(1ms, nullptr, [&fired] { ++fired; });
  // 999 microseconds do not make a whole millisecond, so the 1 ms timer waits; one more
  // microsecond completes it.
  clock.advanceMicros(999us);
  EXPECT_EQ(clock.preciseNow() - start, 999us);
  EXPECT_EQ(clock.monotonic(), 0ms);
  EXPECT_EQ(fired, 0);
  clock.advanceMicros(1us);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(clock.monotonic(), 1ms);
  clock.advance(300s);
  // 1 ms from the microsecond steps plus 300 s makes 300001 ms, hence the wall time of
  // 10:05:00.001 after a start at 10:00.
  EXPECT_EQ(clock.preciseNow() - start, 300001ms);
  EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 1, 15), QTime(10, 5, 0, 1)));
}

TEST(ClockTest, ScopedClockRestoresTheSystemClock) {
  Clock* system = &Clock::instance();
  {
    FakeClock fake;
    // Declared after the fake, so it is destroyed first and the global instance never points to a
    // dead clock.
    ScopedClock installed(fake);
    EXPECT_EQ(&Clock::instance(), &fake);
  }
  EXPECT_EQ(&Clock::instance(), system);
}

TEST(SystemClockTest, PreciseNowAgreesWithNow) {
  SystemClock clock;
  const auto before = clock.preciseNow();
  const int64_t nowMs = clock.nowMsSinceEpoch();
  const auto after = clock.preciseNow();
  EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(before.time_since_epoch()).count(), nowMs);
  // The extra millisecond leaves room for rounding between the two readings.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(after.time_since_epoch()).count() + 1, nowMs);
}

TEST(SystemClockTest, SingleShotRunsOnceAndCancelStopsARepeatingTimer) {
  SystemClock clock;
  int single = 0;
  int repeats = 0;
  TimerHandle once = clock.singleShot(1ms, nullptr, [&] { ++single; });
  TimerHandle repeating;
  repeating = clock.repeating(1ms, nullptr, [&] {
    if (++repeats == 3) repeating.cancel();
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return single == 1 && repeats == 3; }, 5000));
  // More event loop time, in which a surplus run of either timer would show up in the counts.
  QTest::qWait(20);
  EXPECT_EQ(single, 1);
  EXPECT_EQ(repeats, 3);
  EXPECT_FALSE(once.isActive());
  EXPECT_FALSE(repeating.isActive());
}

TEST(SystemClockTest, ACancelOutsideItsCallbackRemovesTheTimerAtOnce) {
  // A wait cancelled by its reply leaves nothing for a deferred delete.
  SystemClock clock;
  QObject context;
  int calls = 0;
  TimerHandle handle = clock.singleShot(1s, &context, [&] { ++calls; });
  EXPECT_EQ(context.findChildren<QTimer*>().size(), 1);
  handle.cancel();
  // Checked before the event loop runs again, so a timer merely marked for later deletion would
  // still be listed.
  EXPECT_TRUE(context.findChildren<QTimer*>().isEmpty());
  handle.cancel();  // again: nothing left to stop
  QTest::qWait(20);
  EXPECT_EQ(calls, 0);
}

TEST(SystemClockTest, TimerEndsWithItsContext) {
  SystemClock clock;
  int calls = 0;
  auto context = std::make_unique<QObject>();
  TimerHandle handle = clock.singleShot(1ms, context.get(), [&] { ++calls; });
  context.reset();
  // The handle must report the end at once, without an event loop turn.
  EXPECT_FALSE(handle.isActive());
  QTest::qWait(20);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace core
