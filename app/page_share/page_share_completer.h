// A one-shot answer that several coroutines may wait for: `complete` gives the value
// once (later calls do nothing and say so), `wait` completes with it. Copies share one
// answer. UI thread only.
#pragma once

#include <QCoroTask>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace page_share {

template <typename T>
class PageShareCompleter {
  struct State {
    std::optional<T> value;
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct Awaiter {
    State* state;
    bool await_ready() const noexcept { return state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) const { state->waiters.push_back(handle); }
    void await_resume() const noexcept {}
  };

 public:
  // True when this call gave the answer.
  bool complete(T value) const {
    if (state_->value) return false;
    state_->value = std::move(value);
    const auto waiters = std::exchange(state_->waiters, {});
    for (std::coroutine_handle<> waiter : waiters) waiter.resume();
    return true;
  }
  bool isCompleted() const { return state_->value.has_value(); }
  bool sameAs(const PageShareCompleter& other) const { return state_ == other.state_; }

  QCoro::Task<T> wait() const {
    std::shared_ptr<State> state = state_;
    Awaiter awaiter{state.get()};
    co_await awaiter;
    T value = *state->value;
    co_return value;
  }

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace page_share
