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
  if (event_pending_) return;
  event_pending_ = true;
  QMetaObject::invokeMethod(
      context_,
      [this] {
        {
          std::lock_guard lock(mutex_);
          event_pending_ = false;
        }
        RunQueued();
      },
      Qt::QueuedConnection);
}

void UiDispatcher::RunTurnWith(const std::function<void()>& first) {
  first();
  RunQueued();
}

void UiDispatcher::RunQueued() {
  for (std::size_t run = 0;; ++run) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (!context_ || tasks_.empty()) return;
      if (run == kTurnLimit) {
        RequestTurnLocked();  // the rest after what else the event loop has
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
