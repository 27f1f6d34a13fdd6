// Runs the asynchronous operations of one service one at a time (or a few at a time,
// `turns`), in the order they asked: an operation awaits its turn (`co_await
// queue.enter()`), holds it in the returned `Turn` across its own awaits, and the next
// waiting operation starts on a later turn of the event loop once a `Turn` is gone. An operation that ends early,
// by a failure value or an exception, gives its turn up like any other. A queued
// operation never waits for the turn of its own queue (it would wait forever). UI
// thread only.
#pragma once

#include <QCoroTask>
#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

namespace page_share {

class PageShareOperationQueue {
  struct State {
    int free = 1;  // turns nobody holds
    int turns = 1;
    std::deque<std::coroutine_handle<>> waiting;
    void leave();
  };

 public:
  explicit PageShareOperationQueue(int turns = 1) {
    state_->free = turns;
    state_->turns = turns;
  }

  // The running operation's hold on the queue; move-only.
  class Turn {
   public:
    Turn() = default;
    explicit Turn(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Turn(Turn&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    Turn& operator=(Turn&& other) noexcept {
      if (this != &other) {
        end();
        state_ = std::exchange(other.state_, nullptr);
      }
      return *this;
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { end(); }
    // Gives the turn up before the end of the scope.
    void end() {
      if (auto state = std::exchange(state_, nullptr)) state->leave();
    }

   private:
    std::shared_ptr<State> state_;
  };

  // Completes when a turn is free and every operation that entered earlier has one.
  QCoro::Task<Turn> enter();
  bool idle() const { return state_->free == state_->turns; }
  int held() const { return state_->turns - state_->free; }

 private:
  struct WaitTurn {
    State* state;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle) const { state->waiting.push_back(handle); }
    void await_resume() const noexcept {}
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace page_share
