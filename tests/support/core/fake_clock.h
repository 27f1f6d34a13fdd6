// A Clock for tests: time stands still until advance() moves it, and advance() runs
// every timer that falls due, in due order, on the calling thread.
#pragma once

#include <QPointer>
#include <cstdint>
#include <vector>

#include "core/clock.h"

namespace core {

class FakeClock final : public Clock {
 public:
  // Starts at `start` wall time (a fixed date by default) and monotonic time 0.
  explicit FakeClock(QDateTime start = {});

  QDateTime now() const override;
  // The wall time with the microseconds advanceMicros moved it by.
  PreciseTime preciseNow() const override;
  std::chrono::milliseconds monotonic() const override;
  TimerHandle singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) override;
  TimerHandle repeating(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) override;

  // Moves time forward by `span`, running each timer due on the way at its due time,
  // including timers that callbacks schedule within the same span. Ties run in the
  // order they were scheduled. A negative span counts as 0.
  void advance(std::chrono::milliseconds span);
  // The same to the microsecond: now() and monotonic() move by whole milliseconds
  // passed, preciseNow() by the span.
  void advanceMicros(std::chrono::microseconds span);
  // Sets the wall time without moving monotonic time or running timers.
  void setNow(const QDateTime& wall);
  // Timers still waiting (cancelled ones and ones of dead contexts excluded).
  size_t pendingTimers() const;

 private:
  struct Timer {
    std::shared_ptr<detail::TimerToken> token;
    int64_t due;       // microseconds of monotonic time
    int64_t interval;  // microseconds; 0 for a single shot
    uint64_t sequence;
    QPointer<QObject> context;
    bool bound;
    std::function<void()> callback;
  };
  TimerHandle schedule(int64_t delay, int64_t interval, QObject* context, std::function<void()> callback);
  bool isLive(const Timer& timer) const;

  QDateTime wall_start_;
  int64_t monotonic_us_ = 0;
  uint64_t next_sequence_ = 1;
  std::vector<Timer> timers_;
};

}  // namespace core
