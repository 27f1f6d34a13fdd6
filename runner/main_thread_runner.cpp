#include "main_thread_runner.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kDefaultWake = std::chrono::hours(1);
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24);

}  // namespace

MainThreadRunner::MainThreadRunner()
    : main_thread_(std::this_thread::get_id()), receiver_(std::make_unique<QObject>()) {
  worker_ = std::thread(&MainThreadRunner::TimerLoop, this);
}

MainThreadRunner::~MainThreadRunner() {
  decltype(timers_) dropped;  // callbacks are destroyed outside the lock
  {
    std::lock_guard lock(mutex_);
    dropped.swap(timers_);
  }
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    wake_.notify_one();
  }
  // Callbacks never run on the timer thread, so this is never that thread;
  // if it were, join() reports resource_deadlock_would_occur.
  worker_.join();
  // Tasks still queued for the receiver are dropped with it.
  if (isMainThread()) {
    receiver_.reset();
  } else {
    receiver_.release()->deleteLater();
  }
}

void MainThreadRunner::post(Task task) {
  if (isMainThread()) {
    task();  // an empty task throws std::bad_function_call here, as on any call
    return;
  }
  // An empty task would throw inside the event loop; there is nothing to run.
  if (!task) return;
  // A queued call on the UI thread's event loop: runs there exactly once, in the
  // order of posting from any one thread, and is freed after it ran.
  const bool queued = QMetaObject::invokeMethod(
      receiver_.get(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
  if (!queued) std::fputs("Run on main thread faild for windows \n", stdout);
}

bool MainThreadRunner::isMainThread() const { return std::this_thread::get_id() == main_thread_; }

uint32_t MainThreadRunner::scheduleOnce(Task task, int32_t delay_ms) {
  return schedule(std::move(task), delay_ms, false);
}

uint32_t MainThreadRunner::scheduleRepeating(Task task, int32_t interval_ms) {
  // A repeating timer below 1 ms would be due at every scan and flood the UI thread.
  return schedule(std::move(task), std::max<int32_t>(interval_ms, 1), true);
}

uint32_t MainThreadRunner::schedule(Task task, int32_t milliseconds, bool repeating) {
  std::lock_guard lock(mutex_);
  const uint32_t id = next_id_++;
  TimerEntry& entry = timers_[id];
  entry.callback = std::move(task);
  entry.due = Clock::now() + std::chrono::milliseconds(milliseconds);
  entry.interval_ms = milliseconds;
  entry.repeating = repeating;
  entry.active = true;
  wake_.notify_one();
  return id;
}

bool MainThreadRunner::cancel(uint32_t timer_id) {
  Task callback;  // destroyed after unlocking
  std::lock_guard lock(mutex_);
  auto it = timers_.find(timer_id);
  if (it == timers_.end()) return false;
  it->second.active = false;
  callback = std::move(it->second.callback);
  timers_.erase(it);
  return true;
}

void MainThreadRunner::cancelAll() {
  decltype(timers_) dropped;  // destroyed after unlocking
  std::lock_guard lock(mutex_);
  dropped.swap(timers_);
}

void MainThreadRunner::TimerLoop() {
  while (running_) {
    Clock::time_point wake_at = Clock::now() + kDefaultWake;
    std::vector<Task> due;
    {
      std::unique_lock lock(mutex_);
      const Clock::time_point now = Clock::now();
      for (auto it = timers_.begin(); it != timers_.end();) {
        TimerEntry& entry = it->second;
        if (entry.due > now) {
          wake_at = std::min(wake_at, entry.due);
          ++it;
        } else if (entry.repeating) {
          due.push_back(entry.callback);
          entry.due = now + std::chrono::milliseconds(entry.interval_ms);
          wake_at = std::min(wake_at, entry.due);
          ++it;
        } else {
          due.push_back(std::move(entry.callback));
          it = timers_.erase(it);
        }
      }
      if (due.empty() && running_) {
        for (;;) {
          const auto left = wake_at - Clock::now();
          if (left <= Clock::duration::zero()) break;
          const auto wait = std::min(std::chrono::ceil<std::chrono::milliseconds>(left), kLongestWait);
          if (wake_.wait_for(lock, wait) == std::cv_status::no_timeout) break;
        }
      }
    }
    // Off the lock: a callback may schedule or cancel timers. From this thread,
    // post always queues the callback for the UI thread.
    for (Task& callback : due) post(std::move(callback));
  }
}
