// Waiting for a task at most a given time on the current clock (core::Clock, so tests
// drive the limit with a FakeClock). The task keeps running when the limit passes; its
// late outcome is dropped.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/clock.h"

namespace shell {

// The outcome: `error` is empty when the task ended in time without an error, else
// "time-out" or the task's error text; `value` is set when a value-returning task ended
// in time.
template <typename T>
struct Within {
  std::optional<T> value;
  std::string error;
  bool ok() const { return error.empty(); }
};
template <>
struct Within<void> {
  std::string error;
  bool ok() const { return error.empty(); }
};

namespace detail {

template <typename T>
struct WithinRace {
  bool done = false;
  Within<T> outcome;
  std::coroutine_handle<> waiter;
  core::TimerHandle timer;

  void finish(Within<T> result) {
    if (done) return;
    done = true;
    outcome = std::move(result);
    timer.cancel();
    if (waiter) std::exchange(waiter, {}).resume();
  }
};

template <typename T>
QCoro::Task<void> runWithin(QCoro::Task<T> task, std::shared_ptr<WithinRace<T>> race) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      race->finish({});
    } else {
      T value = co_await std::move(task);
      Within<T> result;
      result.value = std::move(value);
      race->finish(std::move(result));
    }
  } catch (const std::exception& error) {
    Within<T> failed;
    failed.error = error.what();
    race->finish(std::move(failed));
  } catch (...) {
    Within<T> failed;
    failed.error = "unknown error";
    race->finish(std::move(failed));
  }
}

template <typename T>
struct WithinAwaiter {
  std::shared_ptr<WithinRace<T>> race;
  bool await_ready() const noexcept { return race->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
  void await_resume() const noexcept {}
};

}  // namespace detail

template <typename T>
QCoro::Task<Within<T>> awaitWithin(QCoro::Task<T> task, std::chrono::milliseconds limit) {
  auto race = std::make_shared<detail::WithinRace<T>>();
  race->timer = core::Clock::instance().singleShot(limit, nullptr, [race] {
    Within<T> late;
    late.error = "time-out";
    race->finish(std::move(late));
  });
  (void)detail::runWithin<T>(std::move(task), race);
  detail::WithinAwaiter<T> awaiter{race};
  co_await awaiter;
  Within<T> outcome = race->outcome;
  co_return outcome;
}

}  // namespace shell
