// Work that must not overlap, run one step after the other in the order asked: each
// step waits for the step queued before it (the tail of the chain); an error of one
// step is logged and does not stop the next. The chain's bookkeeping is shared with
// the running steps, so a chain dropped while steps wait ends them without harm (the
// steps guard their own owners). UI thread only.
#pragma once

#include <QCoroTask>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace pages {

class SerialChain {
 public:
  explicit SerialChain(std::string name) : state_(std::make_shared<State>()) { state_->name = std::move(name); }

  // Runs `step` once every earlier step has ended; completes when it has run.
  QCoro::Task<void> run(std::function<QCoro::Task<void>()> step) { return runStep(state_, std::move(step)); }

  bool busy() const { return state_->busy; }

 private:
  struct State {
    std::string name;
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
  };
  struct Turn {
    State* state;
    bool await_ready() const noexcept { return !state->busy; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
    void await_resume() const noexcept { state->busy = true; }
  };
  static QCoro::Task<void> runStep(std::shared_ptr<State> state, std::function<QCoro::Task<void>()> step);

  std::shared_ptr<State> state_;
};

}  // namespace pages
