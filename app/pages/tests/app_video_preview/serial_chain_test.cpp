// Steps of a chain run one after the other in the order asked, also when one fails.
#include "pages/app_video_preview/serial_chain.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "await_task.h"
#include "core/clock.h"
#include "core/fake_clock.h"

namespace pages {
namespace {

TEST(SerialChainTest, StepsWaitForTheStepBeforeThem) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  std::vector<std::string> log;
  SerialChain chain("test chain");
  // The step writes its start before the wait and its end after it, so an overlap of two steps
  // would mix up the order in the log.
  const auto step = [&](std::string name, int waitMs, bool fail) {
    return [&log, name, waitMs, fail]() -> QCoro::Task<void> {
      log.push_back(name + " start");
      auto wait = core::sleepFor(std::chrono::milliseconds(waitMs));
      co_await std::move(wait);
      log.push_back(name + " end");
      if (fail) throw std::runtime_error("boom");
    };
  };
  auto first = chain.run(step("a", 100, true));
  auto second = chain.run(step("b", 10, false));
  auto third = chain.run(step("c", 0, false));
  // All three runs have been asked for, yet only "a" has started, and it did so inside run()
  // itself.
  EXPECT_EQ(log, std::vector<std::string>{"a start"});
  EXPECT_TRUE(chain.busy());
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(first)));
  // The wait of "b" begins once "a" has ended, so its 10 ms come on top of the first 100 and need
  // an advance of their own.
  clock.advance(std::chrono::milliseconds(10));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(third)));
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "b start", "b end", "c start", "c end"}));
  EXPECT_FALSE(chain.busy());
}

}  // namespace
}  // namespace pages
