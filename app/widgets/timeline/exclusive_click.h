// One click action of a timeline at a time: a click while one runs is dropped, not
// queued; the timeline is free again when the action ends or fails, or 20 s after it
// began (the action itself goes on unseen). Lives as a member of its view: nothing
// runs into it once the view is gone.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/clock.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace widgets {

class ExclusiveClick {
 public:
  static constexpr std::chrono::seconds kLimit{20};
  using Action = std::function<QCoro::Task<void>()>;

  // `changed` runs whenever busy() changes (a redraw).
  ExclusiveClick(QObject* view, std::function<void()> changed);
  ~ExclusiveClick();
  ExclusiveClick(const ExclusiveClick&) = delete;
  ExclusiveClick& operator=(const ExclusiveClick&) = delete;

  bool busy() const { return busy_; }
  // Runs `action` unless one is running; false when the click was dropped. A failure
  // of the action frees the timeline and goes to the app log.
  bool run(Action action);

 private:
  QCoro::Task<void> await(Action action, uint64_t generation);
  void release(uint64_t generation);

  QPointer<QObject> view_;
  std::function<void()> changed_;
  bool busy_ = false;
  uint64_t generation_ = 0;
  core::TimerHandle limit_;
};

}  // namespace widgets
