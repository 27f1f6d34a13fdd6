#include "core/clock.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <coroutine>

namespace core {

namespace {

Clock* g_installed = nullptr;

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
  token->stop = [guard] {
    if (!guard) return;
    guard->stop();
    guard->deleteLater();  // may be inside its own timeout
  };
  QObject::connect(timer, &QObject::destroyed, [token] { token->active = false; });
  QObject::connect(timer, &QTimer::timeout, timer, [token, singleShot, timer, callback = std::move(callback)] {
    if (!token->active) return;
    if (singleShot) {
      token->active = false;
      timer->deleteLater();
    }
    callback();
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

void Clock::setInstance(Clock* clock) { g_installed = clock; }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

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
