// One line of content too long for its space, made readable: after a pause it scrolls
// to its end (easing in), pauses, scrolls back (easing out), and repeats. Content that
// fits never moves. The loop runs on the clock's timers and ends with the widget.
#pragma once

#include <QWidget>
#include <chrono>

#include "core/clock.h"

namespace video_grid {

class MarqueeWidget : public QWidget {
  Q_OBJECT
 public:
  struct Timing {
    std::chrono::milliseconds animation{3000};
    std::chrono::milliseconds back{800};
    std::chrono::milliseconds pause{1200};
  };
  // The timeline message card's: 2600 ms to the end, 600 ms back, 900 ms at each end.
  static constexpr Timing kMessageCardTiming{std::chrono::milliseconds(2600), std::chrono::milliseconds(600),
                                             std::chrono::milliseconds(900)};

  // Takes `child` over; horizontal only (both users scroll horizontally).
  MarqueeWidget(QWidget* child, Timing timing, QWidget* parent = nullptr);

  double offset() const { return offset_; }
  double maxExtent() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A child whose size hint changed (a new text) is placed again at once.
  bool event(QEvent* event) override;

 private:
  enum class Phase { pauseBeforeEnd, toEnd, pauseBeforeStart, toStart };
  void enter(Phase phase);
  void step();
  void place();

  QWidget* child_;
  Timing timing_;
  Phase phase_ = Phase::pauseBeforeEnd;
  int64_t phaseStartMs_ = 0;
  double offset_ = 0;
  core::TimerHandle timer_;
  core::TimerHandle endTimer_;  // the last step, exactly at the end of a scroll
};

}  // namespace video_grid
