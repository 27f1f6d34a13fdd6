#include "widgets/timeline/exclusive_click.h"

#include "core/coro.h"

namespace widgets {

ExclusiveClick::ExclusiveClick(QObject* view, std::function<void()> changed)
    : view_(view), changed_(std::move(changed)) {}

ExclusiveClick::~ExclusiveClick() { limit_.cancel(); }

bool ExclusiveClick::run(Action action) {
  if (busy_ || !view_) return false;
  busy_ = true;
  const uint64_t generation = ++generation_;
  if (changed_) changed_();
  limit_ = core::Clock::instance().singleShot(kLimit, view_, [this, generation] { release(generation); });
  core::launch(await(std::move(action), generation), "timeline click");
  return true;
}

QCoro::Task<void> ExclusiveClick::await(Action action, uint64_t generation) {
  // The click owns its view only as a member: once the view is gone, `this` is too.
  const QPointer<QObject> view = view_;
  try {
    co_await action();
  } catch (...) {
    if (view) release(generation);
    throw;
  }
  if (view) release(generation);
}

void ExclusiveClick::release(uint64_t generation) {
  // A click's late end never frees a later click that the time limit let in.
  if (!busy_ || generation != generation_) return;
  busy_ = false;
  limit_.cancel();
  if (changed_) changed_();
}

}  // namespace widgets
