#include "ui_dispatcher.h"

#include <QMetaObject>
#include <QObject>

namespace engine::detail {

UiDispatcher::UiDispatcher() : context_(new QObject) {}

UiDispatcher::~UiDispatcher() { Shutdown(); }

void UiDispatcher::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (!context_) return;
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

void UiDispatcher::Shutdown() {
  QObject* context = nullptr;
  {
    std::lock_guard lock(mutex_);
    context = context_;
    context_ = nullptr;
  }
  // Deleting the context discards its pending tasks; their captures may post again,
  // which the null context turns into no-ops (so the lock must not be held here).
  delete context;
}

}  // namespace engine::detail
