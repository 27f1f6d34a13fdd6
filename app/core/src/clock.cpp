#include "core/clock.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <memory>

namespace core {

namespace {

Clock* g_installed = nullptr;
uint64_t g_installations = 0;

SystemClock& systemClock() {
  static SystemClock clock;
  return clock;
}

TimerHandle startQTimer(std::chrono::milliseconds interval, bool singleShot, QObject* context,
                        std::function<void()> callback) {
  auto token = std::make_shared<detail::TimerToken>();
  auto* timer = new QTimer(context);
  timer->setSingleShot(singleShot);
  timer->setInterval(std::max(std::chrono::milliseconds::zero(), interval));
  QPointer<QTimer> guard(timer);
  auto firing = std::make_shared<bool>(false);  // its callback runs
  token->stop = [guard, firing] {
    if (!guard) return;
    guard->stop();
    // Outside its own timeout the timer goes at once: a deferred delete would cost the
    // event loop a post and a turn for every cancelled wait.
    if (*firing) {
      guard->deleteLater();
    } else {
      delete guard.data();
    }
  };
  QObject::connect(timer, &QObject::destroyed, [token] { token->active = false; });
  QObject::connect(timer, &QTimer::timeout, timer, [token, singleShot, timer, firing, callback = std::move(callback)] {
    if (!token->active) return;
    if (singleShot) {
      token->active = false;
      timer->deleteLater();
    }
    const auto running = firing;  // the callback may end this connection
    *running = true;
    callback();
    *running = false;
  });
  timer->start();
  return TimerHandle(token);
}

struct SleepAwaiter {
  std::chrono::milliseconds delay;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) {
    Clock::instance().singleShot(delay, nullptr, [waiter] { waiter.resume(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace

void TimerHandle::cancel() {
  if (!token_ || !token_->active) return;
  token_->active = false;
  if (token_->stop) token_->stop();
}

Clock& Clock::instance() { return g_installed ? *g_installed : systemClock(); }

void Clock::setInstance(Clock* clock) {
  g_installed = clock;
  ++g_installations;
}

uint64_t Clock::installations() { return g_installations; }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

PreciseTime SystemClock::preciseNow() const {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

std::chrono::milliseconds SystemClock::monotonic() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

TimerHandle SystemClock::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) {
  return startQTimer(delay, true, context, std::move(callback));
}

TimerHandle SystemClock::repeating(std::chrono::milliseconds interval, QObject* context,
                                   std::function<void()> callback) {
  return startQTimer(interval, false, context, std::move(callback));
}

ScopedClock::ScopedClock(Clock& clock) : previous_(g_installed) { Clock::setInstance(&clock); }

ScopedClock::~ScopedClock() { Clock::setInstance(previous_); }

QCoro::Task<void> sleepFor(std::chrono::milliseconds delay) {
  SleepAwaiter awaiter{delay};
  co_await awaiter;
}

}  // namespace core
