#include "ui_dispatcher.h"

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace engine::detail {

UiDispatcher::UiDispatcher() : context_(new QObject) {}

UiDispatcher::~UiDispatcher() { Shutdown(); }

void UiDispatcher::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (!context_) return;
  tasks_.push_back(std::move(task));
  RequestTurnLocked();
}

void UiDispatcher::RequestTurnLocked() {
  if (turn_requested_) return;
  turn_requested_ = true;
  QMetaObject::invokeMethod(context_, [this] { RunTurn(); }, Qt::QueuedConnection);
}

void UiDispatcher::RunTurn() {
  for (std::size_t run = 0;; ++run) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (!context_) return;
      if (tasks_.empty()) {
        turn_requested_ = false;
        return;
      }
      if (run == kTurnLimit) {
        // The rest waits for the next turn, after what else the event loop has.
        turn_requested_ = false;
        RequestTurnLocked();
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void UiDispatcher::Shutdown() {
  QObject* context = nullptr;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    context = context_;
    context_ = nullptr;
    dropped = std::move(tasks_);
    tasks_.clear();
  }
  // Dropped tasks' captures may post again, which the null context turns into no-ops
  // (so the lock must not be held here). Deleting the context discards a pending turn.
  dropped.clear();
  delete context;
}

}  // namespace engine::detail
