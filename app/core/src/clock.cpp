#include "core/clock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QPointer>
#include <QThread>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <memory>

#include "core/coro.h"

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

// One sleep: ended by its timer, or abandoned when its owner goes first.
struct SleepWait {
  std::coroutine_handle<> waiter;
  TimerHandle timer;
  QMetaObject::Connection ownerGone;
  bool ended = false;
  bool abandoned = false;
};

void endSleep(std::shared_ptr<SleepWait> wait, bool abandoned) {  // a copy: the call may end its caller
  if (wait->ended) return;
  wait->ended = true;
  wait->abandoned = abandoned;
  QObject::disconnect(wait->ownerGone);
  wait->timer.cancel();
  wait->waiter.resume();
}

// What a sleep without an owner of its own belongs to: the application, on its thread.
// Elsewhere, and before there is an application, the sleep belongs to nothing.
QObject* applicationOwner() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && app->thread() == QThread::currentThread() ? app : nullptr;
}

struct SleepAwaiter {
  std::chrono::milliseconds delay;
  QPointer<QObject> owner;
  bool owned;  // false: belongs to nothing, ends by its timer alone
  std::shared_ptr<SleepWait> wait = std::make_shared<SleepWait>();

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> waiter) {
    if (owned && !owner) {
      wait->abandoned = true;
      return false;
    }
    wait->waiter = waiter;
    wait->timer = Clock::instance().singleShot(delay, nullptr, [wait = wait] { endSleep(wait, false); });
    if (owned) {
      wait->ownerGone =
          QObject::connect(owner.data(), &QObject::destroyed, [wait = wait] { endSleep(wait, true); });
    }
    return true;
  }
  void await_resume() const {
    if (wait->abandoned) throw WaitAbandoned{};
  }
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

QCoro::Task<void> sleepFor(std::chrono::milliseconds delay, QObject* owner) {
  // Once the application is going, nothing is left to wait for.
  QObject* belongsTo = owner ? owner : applicationOwner();
  const bool owned = belongsTo || QCoreApplication::closingDown();
  SleepAwaiter awaiter{delay, QPointer<QObject>(belongsTo), owned};
  co_await awaiter;
}

}  // namespace core
