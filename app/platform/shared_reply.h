// A value that arrives once and that any number of coroutines can await, before or
// after it arrived. UI thread only.
#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

template <typename T>
class SharedReply {
 public:
  bool ready() const { return value_.has_value(); }
  const T& value() const { return *value_; }

  // The first value counts; later ones are ignored. Resumes every waiting coroutine.
  void set(T value) {
    if (value_) return;
    value_ = std::move(value);
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto waiter : waiters) waiter.resume();
  }

  // co_await SharedReply<T>::wait(reply) yields a copy of the value.
  struct Awaiter {
    std::shared_ptr<SharedReply> reply;
    bool await_ready() const { return reply->ready(); }
    void await_suspend(std::coroutine_handle<> waiter) { reply->waiters_.push_back(waiter); }
    T await_resume() const { return reply->value(); }
  };
  static Awaiter wait(std::shared_ptr<SharedReply> reply) { return Awaiter{std::move(reply)}; }

 private:
  std::optional<T> value_;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace platform
