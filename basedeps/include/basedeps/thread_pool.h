// Prioritised pool of named tasks: higher priority first, then older first.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

class TolmThreadPool {
 public:
  enum class Priority : int { Lowest = 0, Low = 1, Normal = 2, High = 3, Highest = 4 };

  struct Task {
    std::shared_ptr<std::function<void()>> function;
    Priority priority = Priority::Normal;
    std::chrono::steady_clock::time_point time;
    std::string name;
    // Max-heap order: lower priority, or equal priority and later time, is "less".
    bool operator<(const Task& other) const;
  };

  // The process-wide pool (one copy in libbasedeps.so).
  static TolmThreadPool& getInstance();

  explicit TolmThreadPool(size_t workers = 4);
  ~TolmThreadPool();  // stops: queued tasks are dropped, running ones finish
  TolmThreadPool(const TolmThreadPool&) = delete;
  TolmThreadPool& operator=(const TolmThreadPool&) = delete;

  // Queues `fn`; throws std::runtime_error("ThreadPool is stopped!") after stop().
  std::future<void> submit(Priority priority, std::string name, std::function<void()> fn);
  std::future<void> submit(int priority, std::string name, std::function<void()> fn) {
    return submit(static_cast<Priority>(priority), std::move(name), std::move(fn));
  }

  void adjustThreadCount(size_t count, bool wait_idle = true);
  size_t threadCount() const;
  // Names of the tasks running now (a name may appear more than once).
  std::vector<std::string> runningTaskNames() const;
  // Stops accepting tasks, drops the queued ones and joins the workers.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
