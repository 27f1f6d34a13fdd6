/*
 * Keeps one microsecond counter of monotonic time and derives every reading from it: the wall time
 * is a start date plus that counter, cut to whole milliseconds except in the precise reading.
 * Scheduling only appends an entry with an absolute due time to an unsorted list. Callbacks run
 * solely inside the advance loop, so even a zero-delay timer waits for the next advance, which may
 * be one of 0 ms.
 */
#include "core/fake_clock.h"

#include <algorithm>

namespace core {

namespace {
// A fixed, ordinary date keeps tests independent of the day they run.
QDateTime defaultStart() { return QDateTime(QDate(2024, 1, 15), QTime(10, 0, 0)); }
}  // namespace

FakeClock::FakeClock(QDateTime start) : wall_start_(start.isValid() ? start : defaultStart()) {}

QDateTime FakeClock::now() const { return wall_start_.addMSecs(monotonic_us_ / 1000); }

PreciseTime FakeClock::preciseNow() const {
  return PreciseTime(std::chrono::milliseconds(wall_start_.toMSecsSinceEpoch())) +
         std::chrono::microseconds(monotonic_us_);
}

std::chrono::milliseconds FakeClock::monotonic() const { return std::chrono::milliseconds(monotonic_us_ / 1000); }

// Rebases the start so that now() gives `wall`. With the counter at 1,500,700 µs it subtracts 1500
// ms, and preciseNow() still shows the remaining 700 µs.
void FakeClock::setNow(const QDateTime& wall) { wall_start_ = wall.addMSecs(-(monotonic_us_ / 1000)); }

TimerHandle FakeClock::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) {
  return schedule(std::max<int64_t>(0, delay.count()) * 1000, 0, context, std::move(callback));
}

TimerHandle FakeClock::repeating(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) {
  // An interval below 1 ms would never let advance() finish.
  const int64_t every = std::max<int64_t>(1, interval.count()) * 1000;
  return schedule(every, every, context, std::move(callback));
}

TimerHandle FakeClock::schedule(int64_t delay, int64_t interval, QObject* context, std::function<void()> callback) {
  auto token = std::make_shared<detail::TimerToken>();
  timers_.push_back({token, monotonic_us_ + delay, interval, next_sequence_++, QPointer<QObject>(context),
                     context != nullptr, std::move(callback)});
  return TimerHandle(token);
}

bool FakeClock::isLive(const Timer& timer) const {
  // A QPointer is null both for a timer made without a context and for one whose context was
  // destroyed; `bound` tells them apart.
  return timer.token->active && !(timer.bound && timer.context.isNull());
}

size_t FakeClock::pendingTimers() const {
  return static_cast<size_t>(
      std::count_if(timers_.begin(), timers_.end(), [this](const Timer& t) { return isLive(t); }));
}

void FakeClock::advance(std::chrono::milliseconds span) { advanceMicros(span); }

void FakeClock::advanceMicros(std::chrono::microseconds span) {
  const int64_t target = monotonic_us_ + std::max<int64_t>(0, span.count());
  for (;;) {
    // Repeated on each pass, because the last callback may have cancelled a timer or destroyed its
    // context.
    std::erase_if(timers_, [this](const Timer& t) { return !isLive(t); });
    auto next = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
      return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    if (next == timers_.end() || next->due > target) break;
    monotonic_us_ = std::max(monotonic_us_, next->due);
    // Copy what the call needs: the callback may schedule timers and reallocate timers_.
    auto token = next->token;
    auto callback = next->callback;
    if (next->interval > 0) {
      // Counts from the due time, so repeats don't drift: a 100 ms timer under advance(250 ms)
      // runs at 100 and 200 and is next due at 300.
      next->due += next->interval;
      next->sequence = next_sequence_++;
    } else {
      token->active = false;
    }
    callback();
  }
  monotonic_us_ = target;
}

}  // namespace core
