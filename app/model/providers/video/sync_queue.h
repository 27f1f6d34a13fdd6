// A queue that runs asynchronous actions strictly one after another, in the order they
// were added. Each caller gets a CancelFuture: awaiting it yields the action's result;
// value() answers the caller at once, and an action whose caller was answered before its
// turn is skipped (one already running runs to its end and its result is dropped). An
// action that fails answers its caller with an empty result and the queue goes on.
// UI thread only; the queue's state outlives the queue while an action runs.
#pragma once

#include <QCoroTask>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "cloud_api/http/cancel_token.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "platform/shared_reply.h"

namespace model {

template <typename T, typename Args>
struct SyncQueueEvent {
  using Function = std::function<QCoro::Task<T>(std::shared_ptr<SyncQueueEvent>, Args)>;
  Function function;
  Args args;
  std::shared_ptr<platform::SharedReply<T>> completer = std::make_shared<platform::SharedReply<T>>();
  std::shared_ptr<cloud_api::http::CancelToken> cancelToken = std::make_shared<cloud_api::http::CancelToken>();
};

template <typename T>
class CancelFuture {
 public:
  CancelFuture() = default;
  explicit CancelFuture(std::shared_ptr<platform::SharedReply<T>> completer) : completer_(std::move(completer)) {}

  // Answers the caller with `result` unless it has been answered already.
  void value(T result) {
    if (completer_ && !completer_->ready()) completer_->set(std::move(result));
  }
  bool isCompleted() const { return completer_ && completer_->ready(); }
  bool sameAs(const CancelFuture& other) const { return completer_ == other.completer_; }
  auto operator co_await() const { return platform::SharedReply<T>::wait(completer_); }

 private:
  std::shared_ptr<platform::SharedReply<T>> completer_;
};

template <typename T, typename Args>
class SyncQueue {
 public:
  using Event = SyncQueueEvent<T, Args>;

  CancelFuture<T> add(typename Event::Function function, Args args) {
    auto event = std::make_shared<Event>();
    event->function = std::move(function);
    event->args = std::move(args);
    state_->pending.push_back(event);
    if (!state_->running) core::launch(pump(state_), "SyncQueue");
    return CancelFuture<T>(event->completer);
  }

 private:
  struct State {
    std::deque<std::shared_ptr<Event>> pending;
    bool running = false;
  };

  static QCoro::Task<void> pump(std::shared_ptr<State> state) {
    state->running = true;
    while (!state->pending.empty()) {
      const std::shared_ptr<Event> event = state->pending.front();
      state->pending.pop_front();
      if (event->completer->ready()) continue;
      T result{};
      try {
        auto running = event->function(event, event->args);
        result = co_await std::move(running);
      } catch (const std::exception& error) {
        KQLog::file(std::string("SyncQueue action failed: ") + error.what(), "API");
      }
      if (!event->completer->ready()) event->completer->set(std::move(result));
    }
    state->running = false;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace model
