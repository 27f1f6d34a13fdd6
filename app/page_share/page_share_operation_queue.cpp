#include "page_share/page_share_operation_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace page_share {

bool PageShareOperationQueue::WaitTurn::await_ready() const noexcept {
  if (state->free == 0 || !state->waiting.empty()) return false;
  --state->free;
  return true;
}

void PageShareOperationQueue::State::leave() {
  if (waiting.empty()) {
    ++free;
    return;
  }
  // The turn passes straight to the next operation (it stays held); it resumes
  // on the event loop, not inside the frame of the one that just ended.
  const std::coroutine_handle<> next = waiting.front();
  waiting.pop_front();
  QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<PageShareOperationQueue::Turn> PageShareOperationQueue::enter() {
  std::shared_ptr<State> state = state_;
  WaitTurn wait{state.get()};
  co_await wait;
  co_return Turn(state);
}

}  // namespace page_share
