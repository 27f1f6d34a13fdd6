// Waiting for an operation at most a given time on core::Clock, without cancelling it:
// when the time runs out the wait ends with none, and the operation goes on to its end
// by itself (its answer is dropped). UI thread only.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/coro.h"

namespace core {

namespace detail {

// The first of the operation's answer and the time-out; resumes the one waiter.
template <typename T>
struct TimedReply {
  std::optional<std::optional<T>> outcome;
  std::coroutine_handle<> waiter;

  void finish(std::optional<T> value) {
    if (outcome) return;
    outcome = std::move(value);
    if (auto resume = std::exchange(waiter, {})) resume.resume();
  }

  // Holds the reply by plain pointer: the waiting coroutine keeps it alive, and GCC 12
  // destroys a braced temporary awaiter twice, which a shared_ptr member turns into one
  // release too many (the reply then went while its operation still answered into it).
  struct Awaiter {
    TimedReply* reply;
    bool await_ready() const { return reply->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { reply->waiter = handle; }
    std::optional<T> await_resume() const { return *reply->outcome; }
  };
};

template <typename T>
QCoro::Task<void> answerInto(QCoro::Task<T> task, std::shared_ptr<TimedReply<T>> reply) {
  T value = co_await std::move(task);
  reply->finish(std::move(value));
}

}  // namespace detail

// The operation's answer, or none when `limit` passed first. An exception of the
// operation is logged and counts as no answer once the time is over.
template <typename T>
QCoro::Task<std::optional<T>> awaitAtMost(QCoro::Task<T> task, std::chrono::milliseconds limit,
                                          std::string operation) {
  auto reply = std::make_shared<detail::TimedReply<T>>();
  // The timer holds the reply weakly and is cancelled once the wait is over.
  TimerHandle timeout = Clock::instance().singleShot(limit, nullptr, [weak = std::weak_ptr(reply)] {
    if (auto held = weak.lock()) held->finish(std::nullopt);
  });
  launch(detail::answerInto(std::move(task), reply), std::move(operation));
  std::optional<T> outcome = co_await typename detail::TimedReply<T>::Awaiter{reply.get()};
  timeout.cancel();
  co_return outcome;
}

}  // namespace core
