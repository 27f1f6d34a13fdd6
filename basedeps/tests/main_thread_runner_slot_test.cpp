/*
 * Installs a runner that executes tasks inline and checks the process-wide slot behind
 * PostToMainThread: a post with no runner, replacement, and replacement from inside a running
 * task. Each runner reports its destruction through a bool owned by the test, which shows when the
 * slot gives up ownership. The slot outlives a single test, so the fixture empties it after each
 * one.
 */
#include "basedeps/main_thread_runner.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs every task at once and tells when it is destroyed.
class RecordingRunner : public IMainThreadRunner {
 public:
  // The flag must outlive the runner. TearDown runs after a test's locals are gone, so a test
  // clears the slot itself before it ends.
  explicit RecordingRunner(bool* destroyed) : destroyed_(destroyed) {}
  ~RecordingRunner() override { *destroyed_ = true; }

  void post(Task task) override {
    ++posts;
    task();
  }
  bool isMainThread() const override { return true; }
  uint32_t scheduleOnce(Task, int32_t) override { return 0; }
  uint32_t scheduleRepeating(Task, int32_t) override { return 0; }
  bool cancel(uint32_t) override { return false; }
  void cancelAll() override {}

  int posts = 0;

 private:
  bool* destroyed_;
};

class RunnerSlotTest : public ::testing::Test {
 protected:
  void TearDown() override { IMainThreadRunner::setInstance(nullptr); }
};

TEST_F(RunnerSlotTest, PostWithoutRunnerDropsTheTask) {
  IMainThreadRunner::setInstance(nullptr);
  ASSERT_EQ(IMainThreadRunner::instance(), nullptr);
  bool ran = false;
  PostToMainThread([&] { ran = true; });
  EXPECT_FALSE(ran);
}

TEST_F(RunnerSlotTest, InstalledRunnerReceivesPostsAndIsReplacedAndDestroyed) {
  bool first_destroyed = false;
  bool second_destroyed = false;
  auto first = std::make_unique<RecordingRunner>(&first_destroyed);
  // The slot takes ownership below, so this pointer is valid only until the second runner is
  // installed.
  RecordingRunner* first_ptr = first.get();
  IMainThreadRunner::setInstance(std::move(first));
  EXPECT_EQ(IMainThreadRunner::instance(), first_ptr);

  bool ran = false;
  PostToMainThread([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(first_ptr->posts, 1);

  auto second = std::make_unique<RecordingRunner>(&second_destroyed);
  RecordingRunner* second_ptr = second.get();
  IMainThreadRunner::setInstance(std::move(second));
  EXPECT_TRUE(first_destroyed);
  EXPECT_EQ(IMainThreadRunner::instance(), second_ptr);

  IMainThreadRunner::setInstance(nullptr);
  EXPECT_TRUE(second_destroyed);
  EXPECT_EQ(IMainThreadRunner::instance(), nullptr);
}

TEST_F(RunnerSlotTest, TaskRunInsidePostMayReplaceTheRunner) {
  bool destroyed = false;
  IMainThreadRunner::setInstance(std::make_unique<RecordingRunner>(&destroyed));
  // The runner stays alive until its post returns, although the task removes it.
  PostToMainThread([&] {
    // The slot lets go of the runner here, but PostToMainThread still holds its own shared_ptr.
    // The destructor runs when that copy goes, before PostToMainThread returns to the test.
    IMainThreadRunner::setInstance(nullptr);
    EXPECT_FALSE(destroyed);
  });
  EXPECT_TRUE(destroyed);
}

}  // namespace
