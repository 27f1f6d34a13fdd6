#include "ui_dispatcher.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QObject>
#include <utility>

namespace engine::detail {

UiDispatcher::UiDispatcher() : ui_thread_(std::this_thread::get_id()), context_(new QObject) {
  if (auto* loop = QAbstractEventDispatcher::instance()) {
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, context_, [this] { OnLoopPass(); });
    QObject::connect(loop, &QAbstractEventDispatcher::awake, context_, [this] { OnLoopPass(); });
    loop_hooked_ = true;
  }
}

UiDispatcher::~UiDispatcher() { Shutdown(); }

void UiDispatcher::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (!context_) return;
  tasks_.push_back(std::move(task));
  if (running_ > 0 && loop_hooked_ && std::this_thread::get_id() == ui_thread_) return;  // the turn takes it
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
        Enter();
        Drain();
      },
      Qt::QueuedConnection);
}

void UiDispatcher::OnLoopPass() {
  std::lock_guard lock(mutex_);
  if (context_ && !tasks_.empty()) RequestTurnLocked();
}

void UiDispatcher::RunTurnWith(const std::function<void()>& first) {
  Enter();
  first();
  Drain();
}

void UiDispatcher::Enter() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void UiDispatcher::Drain() {
  for (std::size_t run = 0;; ++run) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (!context_ || tasks_.empty()) {
        --running_;
        return;
      }
      if (run == kTurnLimit) {
        --running_;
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
  // (so the lock must not be held here). Deleting the context discards a pending turn
  // and ends the event-loop hooks.
  dropped.clear();
  delete context;
}

}  // namespace engine::detail
