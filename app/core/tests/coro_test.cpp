/*
 * Checks how coroutines end when their object dies or an exception escapes, and how Result reports
 * success and failure. The coroutines sleep on an installed FakeClock, so each advance resumes
 * them inside the test's own call.
 */
#include "core/coro.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "core/result.h"

using namespace std::chrono_literals;

namespace core {
namespace {

// The convention in small: await, then check that the object still lives.
class Poller : public QObject {
 public:
  int updates = 0;

  QCoro::Task<Result<int>> poll() {
    // Taken before the wait, while the object surely lives; after it, no member may be touched
    // until the guard has been checked.
    auto self = guard(this);
    co_await sleepFor(std::chrono::milliseconds(500));
    CORE_GUARD_OR_RETURN(self, Result<int>::failure("gone"));
    ++updates;
    co_return Result<int>::success(updates);
  }
};

TEST(CoroTest, GuardEndsTheCoroutineWhenItsObjectDiedWhileWaiting) {
  FakeClock clock;
  ScopedClock installed(clock);
  auto poller = std::make_unique<Poller>();
  std::optional<Result<int>> first;
  std::optional<Result<int>> second;
  poller->poll().then([&](Result<int> r) { first = r; });
  clock.advance(500ms);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->ok());
  EXPECT_EQ(first->value, 1);

  poller->poll().then([&](Result<int> r) { second = r; });
  // The poller dies while its coroutine sleeps. This sleep has no owner, so it still wakes at 500
  // ms, and the guard returns the failure before the counter is reached.
  poller.reset();
  clock.advance(500ms);
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(second->ok());
  EXPECT_EQ(second->errorCode, "gone");
}

QCoro::Task<void> failLater(bool& reached) {
  co_await sleepFor(std::chrono::milliseconds(10));
  reached = true;
  throw std::runtime_error("device went away");
}

TEST(CoroTest, LaunchTurnsAnEscapingExceptionIntoALogLine) {
  FakeClock clock;
  ScopedClock installed(clock);
  bool reached = false;
  launch(failLater(reached), "refresh");
  // The coroutine resumes and throws inside advance, so an exception that launch let through would
  // surface here.
  EXPECT_NO_THROW(clock.advance(10ms));
  EXPECT_TRUE(reached);
}

TEST(CoroTest, ResultCarriesValueOrFailure) {
  const auto ok = Result<std::string>::success("id-1");
  const auto failed = Result<std::string>::failure("timeout", "no answer in 20 s");
  EXPECT_TRUE(ok);
  EXPECT_EQ(ok.errorCode, "");
  EXPECT_EQ(*ok.value, "id-1");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.errorCode, "timeout");
  EXPECT_EQ(failed.valueOr("none"), "none");
  EXPECT_TRUE(Result<>::success().ok());
  EXPECT_FALSE(Result<>::failure("expired").ok());
}

}  // namespace
}  // namespace core
