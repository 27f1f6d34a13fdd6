// A completion that is finished once with a bool and awaited by one waiter at most a
// given time on core::Clock. The first of finish and the time-out wins; later ones do
// nothing. UI thread only.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

#include "core/clock.h"

namespace widgets {

class OneShotCompletion : public std::enable_shared_from_this<OneShotCompletion> {
 public:
  void finish(bool value) { end(value); }
  bool isFinished() const { return outcome_.has_value(); }

  // The value, or none when `limit` passed first.
  QCoro::Task<std::optional<bool>> wait(std::chrono::milliseconds limit);

 private:
  struct Awaiter {
    OneShotCompletion* owner;
    bool await_ready() const { return owner->outcome_.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { owner->waiter_ = handle; }
    std::optional<bool> await_resume() const { return *owner->outcome_; }
  };
  void end(std::optional<bool> value);

  std::optional<std::optional<bool>> outcome_;
  std::coroutine_handle<> waiter_;
  core::TimerHandle timeout_;
};

}  // namespace widgets
