/*
 * Exercises the pool from outside: heap order, futures, the list of running names, growth,
 * resizing and stopping. Tests that need tasks to overlap block them on a Gate, poll the running
 * names until the tasks have started, and then open it. Futures or stop() are waited for before
 * results are read, which lets tasks write plain locals without a lock.
 */
#include "basedeps/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Priority = TolmThreadPool::Priority;

// A latch the tests open to let blocked tasks finish.
class Gate {
 public:
  // The gate never closes again, so a task that reaches pass() after open() goes straight through.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

size_t countOf(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

// Polls until `names` are all running (each as often as listed) or two seconds pass.
bool waitRunning(const TolmThreadPool& pool, const std::vector<std::string>& names) {
  for (int i = 0; i < 2000; ++i) {
    auto running = pool.runningTaskNames();
    // Counting handles repeated names: listing "LivePlay-5" twice needs two such tasks running at
    // once. Further running names do not matter.
    bool all = std::all_of(names.begin(), names.end(),
                           [&](const std::string& n) { return countOf(running, n) >= countOf(names, n); });
    if (all) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// A name leaves the list just after its task's future is made ready.
bool waitNoneRunning(const TolmThreadPool& pool) {
  for (int i = 0; i < 2000; ++i) {
    if (pool.runningTaskNames().empty()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Uses the same push_heap and pop_heap calls as the pool, so Task::operator< alone decides the
// order. Of the two Highest tasks, the one stamped 2 ms leaves before the one stamped 3 ms,
// although it was pushed later.
TEST(TolmThreadPoolTask, HeapTakesHigherPriorityFirstThenOlder) {
  const auto t0 = std::chrono::steady_clock::now();
  struct Row {
    Priority priority;
    int age_ms;  // later submissions have larger values
    const char* name;
  };
  const Row rows[] = {
      {Priority::Low, 0, "low"},
      {Priority::Highest, 3, "highest-late"},
      {Priority::Normal, 1, "normal-early"},
      {Priority::Highest, 2, "highest-early"},
      {Priority::Normal, 4, "normal-late"},
      {Priority::Lowest, 5, "lowest"},
  };
  std::vector<TolmThreadPool::Task> heap;
  for (const Row& row : rows) {
    TolmThreadPool::Task task;
    task.priority = row.priority;
    task.time = t0 + std::chrono::milliseconds(row.age_ms);
    task.name = row.name;
    heap.push_back(task);
    std::push_heap(heap.begin(), heap.end());
  }
  std::vector<std::string> order;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    order.push_back(heap.back().name);
    heap.pop_back();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"highest-early", "highest-late", "normal-early", "normal-late", "low",
                                             "lowest"}));
}

TEST(TolmThreadPool, FuturesCompleteAndCarryTheTaskException) {
  TolmThreadPool pool(2);
  int value = 0;
  auto done = pool.submit(Priority::High, "set", [&] { value = 7; });
  // The packaged_task stores the exception in the future, so it does not escape into the worker
  // thread and end the process.
  auto failed = pool.submit(4, "throw", [] { throw std::runtime_error("boom"); });
  done.get();
  EXPECT_EQ(value, 7);
  EXPECT_THROW(failed.get(), std::runtime_error);
  EXPECT_TRUE(waitNoneRunning(pool));
}

TEST(TolmThreadPool, RunningNamesListEachRunningTaskAndLeaveWhenItEnds) {
  TolmThreadPool pool(4);
  Gate gate;
  auto a = pool.submit(Priority::Highest, "LivePlay-5", [&] { gate.pass(); });
  auto b = pool.submit(Priority::Highest, "LivePlay-5", [&] { gate.pass(); });
  auto c = pool.submit(Priority::High, "CloudPlay-9", [&] { gate.pass(); });
  ASSERT_TRUE(waitRunning(pool, {"LivePlay-5", "LivePlay-5", "CloudPlay-9"}));
  EXPECT_EQ(pool.runningTaskNames().size(), 3u);
  gate.open();
  a.get();
  b.get();
  c.get();
  EXPECT_TRUE(waitNoneRunning(pool));
}

TEST(TolmThreadPool, TaskQueuedWhileEveryWorkerIsBusyStillStarts) {
  // Play loops hold their worker for the whole session; a later task must not
  // wait for one of them to end.
  TolmThreadPool pool(1);
  Gate gate;
  std::vector<std::future<void>> loops;
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    names.push_back("LivePlay-" + std::to_string(i));
    // The one worker is held by the first task. From then on submit() finds fewer idle workers
    // than queued tasks and starts an extra thread, so six blocked tasks end up on six threads.
    loops.push_back(pool.submit(Priority::Highest, names.back(), [&] { gate.pass(); }));
  }
  // Must be checked while the gate is still shut: once it opens, even a single worker could finish
  // all six in turn.
  EXPECT_TRUE(waitRunning(pool, names));
  gate.open();
  for (auto& f : loops) f.get();
}

TEST(TolmThreadPool, AdjustThreadCountSetsTheWorkerCount) {
  TolmThreadPool pool(2);
  EXPECT_EQ(pool.threadCount(), 2u);
  pool.adjustThreadCount(6);
  EXPECT_EQ(pool.threadCount(), 6u);
  // With true the call blocks until no idle surplus worker is left. threadCount() reports the
  // count asked for, not the live threads.
  pool.adjustThreadCount(1, true);
  EXPECT_EQ(pool.threadCount(), 1u);
  int runs = 0;
  // Waiting for each future before the next submit keeps one task running at a time, so the plain
  // int needs no lock. It also shows that the shrunken pool still serves tasks.
  for (int i = 0; i < 20; ++i) pool.submit(Priority::Normal, "n", [&] { ++runs; }).get();
  EXPECT_EQ(runs, 20);
}

TEST(TolmThreadPool, StopFinishesRunningTasksAndRefusesNewOnes) {
  TolmThreadPool pool(1);
  Gate gate;
  bool finished = false;
  auto running = pool.submit(Priority::Normal, "long", [&] {
    gate.pass();
    finished = true;
  });
  // stop() drops tasks that are still queued, so the task must have started before it is called.
  ASSERT_TRUE(waitRunning(pool, {"long"}));
  // stop() blocks this thread in a join, so another thread has to open the gate.
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.open();
  });
  pool.stop();  // joins: returns only after the running task ended
  opener.join();
  EXPECT_TRUE(finished);
  // A zero wait only polls: the future has to be ready already when stop() returns.
  EXPECT_EQ(running.wait_for(0s), std::future_status::ready);

  try {
    pool.submit(Priority::Highest, "late", [] {});
    FAIL() << "submit after stop must throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ThreadPool is stopped!");
  }
}

TEST(TolmThreadPool, ProcessWidePoolIsOneObject) {
  EXPECT_EQ(&TolmThreadPool::getInstance(), &TolmThreadPool::getInstance());
  // The shared pool lives until the process exits, so this waits for the task but does not stop
  // the pool.
  TolmThreadPool::getInstance().submit(Priority::Normal, "probe", [] {}).get();
}

}  // namespace
