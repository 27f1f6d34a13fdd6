// Time for the app logic: wall time, monotonic time and timers. Every "now" and
// every timer of the app goes through Clock::instance(), so that tests can swap in
// a FakeClock and run minutes of timers in microseconds. UI thread only.
#pragma once

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QObject;

namespace QCoro {
template <typename T>
class Task;
}

namespace core {

// A wall-clock instant to the microsecond (cache ages that are compared strictly).
using PreciseTime = std::chrono::sys_time<std::chrono::microseconds>;

namespace detail {
// Shared between a timer and its handles.
struct TimerToken {
  bool active = true;
  std::function<void()> stop;  // releases the timer's resources; may be empty
};
}  // namespace detail

// Names one scheduled timer. Copies name the same timer; dropping a handle does
// not cancel it.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<detail::TimerToken> token) : token_(std::move(token)) {}

  // Stops the timer; its callback does not run afterwards. Safe to call repeatedly.
  void cancel();
  // True until the timer is cancelled, its context dies, or (single shot) it fired.
  bool isActive() const { return token_ && token_->active; }

 private:
  std::shared_ptr<detail::TimerToken> token_;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Local wall time.
  virtual QDateTime now() const = 0;
  // Time since an arbitrary fixed point that never jumps.
  virtual std::chrono::milliseconds monotonic() const = 0;

  // Runs `callback` once after `delay` (0 = on the next turn of the loop; a negative
  // delay counts as 0). With a context, the timer ends when the context is destroyed
  // and never calls into it.
  virtual TimerHandle singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) = 0;
  // Runs `callback` every `interval` until cancelled or the context dies.
  virtual TimerHandle repeating(std::chrono::milliseconds interval, QObject* context,
                                std::function<void()> callback) = 0;

  // Wall time to the microsecond; a clock without finer time gives now()'s millisecond.
  virtual PreciseTime preciseNow() const { return PreciseTime(std::chrono::milliseconds(nowMsSinceEpoch())); }

  int64_t nowMsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
  int64_t monotonicMs() const { return monotonic().count(); }

  // The process-wide clock: a SystemClock unless a test installed another one.
  static Clock& instance();
  // Installs `clock` (not owned; it must outlive its installation). Null restores the
  // system clock.
  static void setInstance(Clock* clock);
  // How many installations (setInstance) there were: what waits on the clock in use can
  // tell later whether that clock was replaced, taking its timers with it.
  static uint64_t installations();
};

// Qt's event loop and QTimer.
class SystemClock final : public Clock {
 public:
  QDateTime now() const override;
  PreciseTime preciseNow() const override;
  std::chrono::milliseconds monotonic() const override;
  TimerHandle singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) override;
  TimerHandle repeating(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) override;
};

// Installs a clock for the lifetime of the scope and restores the previous one.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

// Completes after `delay` on the current clock (a FakeClock drives it by advance). The
// wait belongs to `owner`, or to the application when none is given: when its owner is
// destroyed first (the application at the process's end), it throws WaitAbandoned
// (core/coro.h) at once, so that a coroutine asleep for an owner that went ends instead
// of staying suspended for ever with what its frame holds.
QCoro::Task<void> sleepFor(std::chrono::milliseconds delay, QObject* owner = nullptr);

}  // namespace core
