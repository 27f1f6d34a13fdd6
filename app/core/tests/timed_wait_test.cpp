// Waiting at most a given time: the answer when it comes first, none when the time runs
// out, and the operation left to run to its end, on the fake and on the system clock.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "core/timed_wait.h"

namespace core {
namespace {

using namespace std::chrono_literals;

QCoro::Task<bool> answerAfter(std::chrono::milliseconds delay, std::shared_ptr<bool> ended) {
  co_await sleepFor(delay);
  *ended = true;
  co_return true;
}

struct Outcome {
  bool done = false;
  std::optional<bool> answer;
};

std::shared_ptr<Outcome> wait(std::chrono::milliseconds delay, std::chrono::milliseconds limit,
                              std::shared_ptr<bool> ended) {
  auto outcome = std::make_shared<Outcome>();
  awaitAtMost(answerAfter(delay, std::move(ended)), limit, "test").then([outcome](std::optional<bool> answer) {
    outcome->done = true;
    outcome->answer = answer;
  });
  return outcome;
}

TEST(TimedWaitTest, TheAnswerOrNoneOnTheFakeClockAndTheOperationRunsOn) {
  FakeClock clock;
  ScopedClock installed(clock);
  struct Case {
    const char* what;
    std::chrono::milliseconds delay;
    std::optional<bool> answer;
  };
  for (const Case& c : {Case{"answer first", 1s, true}, Case{"time first", 10s, std::nullopt}}) {
    auto ended = std::make_shared<bool>(false);
    auto outcome = wait(c.delay, 6s, ended);
    clock.advance(6s);
    EXPECT_TRUE(outcome->done) << c.what;
    EXPECT_EQ(outcome->answer, c.answer) << c.what;
    clock.advance(10s);
    EXPECT_TRUE(*ended) << c.what << ": the operation was not cancelled";
    EXPECT_EQ(outcome->answer, c.answer) << c.what << ": a late answer is dropped";
  }
}

// On the system clock the answer and the time-out come from real timers; the reply ends
// from the operation's own coroutine after the wait is over.
TEST(TimedWaitTest, BothEndsOnTheSystemClock) {
  auto ended = std::make_shared<bool>(false);
  auto first = wait(20ms, 2000ms, ended);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 3000));
  EXPECT_EQ(first->answer, std::optional<bool>(true));
  auto late = std::make_shared<bool>(false);
  auto timedOut = wait(200ms, 20ms, late);
  ASSERT_TRUE(QTest::qWaitFor([&] { return *late; }, 3000));
  EXPECT_TRUE(timedOut->done);
  EXPECT_EQ(timedOut->answer, std::nullopt);
  QTest::qWait(50);
}

}  // namespace
}  // namespace core
