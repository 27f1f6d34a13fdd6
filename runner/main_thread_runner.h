// The runner's main-thread runner: hands tasks from any thread to the UI thread
// through the Qt event loop, and keeps one-shot and repeating timers whose
// callbacks run there too.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "basedeps/main_thread_runner.h"

class QObject;

class MainThreadRunner : public IMainThreadRunner {
 public:
  // The constructing thread becomes the main (UI) thread. Throws std::system_error
  // when the timer thread cannot be started.
  MainThreadRunner();
  ~MainThreadRunner() override;
  MainThreadRunner(const MainThreadRunner&) = delete;
  MainThreadRunner& operator=(const MainThreadRunner&) = delete;

  void post(Task task) override;
  bool isMainThread() const override;
  uint32_t scheduleOnce(Task task, int32_t delay_ms) override;
  uint32_t scheduleRepeating(Task task, int32_t interval_ms) override;
  bool cancel(uint32_t timer_id) override;
  void cancelAll() override;

 private:
  using Clock = std::chrono::steady_clock;

  struct TimerEntry {
    Task callback;
    Clock::time_point due;
    int32_t interval_ms = 0;
    bool repeating = false;
    bool active = false;
  };

  uint32_t schedule(Task task, int32_t milliseconds, bool repeating);
  // Body of the timer thread: collects due timers and posts their callbacks.
  void TimerLoop();

  const std::thread::id main_thread_;
  std::atomic<bool> running_{true};
  std::mutex mutex_;  // guards timers_ and next_id_
  std::condition_variable wake_;
  std::unordered_map<uint32_t, TimerEntry> timers_;
  uint32_t next_id_ = 1;
  // Lives in the UI thread; tasks posted from other threads are queued calls on it.
  std::unique_ptr<QObject> receiver_;
  std::thread worker_;  // started last, once everything it uses exists
};
