// The device log's rule of following its end. A log that grew while following
// scrolls to its new end, in 200 ms, just after the new entries are laid out. The user
// scrolling away from the end (the scroll bar's own actions or the wheel) stops the
// following; coming back to within 1 pixel of the end starts it again; a move made by
// the program changes nothing. Timers run on core::Clock.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstddef>

#include "core/clock.h"
#include "core/clock_animation.h"

class QScrollArea;

namespace widgets {

class LogFollow final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kScroll{200};

  // `list` shows `count` entries now.
  LogFollow(QScrollArea* list, size_t count);

  // The log holds `count` entries now.
  void logsChanged(size_t count);
  // Scrolls the list to its end when it is on screen.
  void _scrollToBottom();

  bool _shouldAutoScroll() const { return should_auto_scroll_; }
  size_t _previousLogCount() const { return previous_log_count_; }

 private:
  void _scrollListener(int position, bool byUser);

  QPointer<QScrollArea> list_;
  bool should_auto_scroll_ = true;
  size_t previous_log_count_;
  core::TimerHandle pending_;
  core::ClockAnimation scroll_;
};

}  // namespace widgets
