/*
 * Scrolls a child that is wider than the widget to its end and back, in an endless loop with a
 * pause at both ends. Each phase is started by enter, which sets the timers; step computes the
 * offset from the elapsed time and place moves the child.
 */
#include "video_grid/marquee_widget.h"

#include <QEasingCurve>
#include <QEvent>
#include <algorithm>

namespace video_grid {
namespace {
constexpr std::chrono::milliseconds kFrame{16};
}

MarqueeWidget::MarqueeWidget(QWidget* child, Timing timing, QWidget* parent)
    : QWidget(parent), child_(child), timing_(timing) {
  child_->setParent(this);
  // Neither widget takes mouse events, so clicks reach what lies beneath.
  child_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  place();
  enter(Phase::pauseBeforeEnd);
}

// A 300 wide child in a 200 wide widget can move 100. One that fits gives 0, and the phases run on
// without movement.
double MarqueeWidget::maxExtent() const {
  return std::max(0, child_->sizeHint().width() - width());
}

void MarqueeWidget::resizeEvent(QResizeEvent*) {
  // After widening, the old offset could leave a gap behind the child's end.
  offset_ = std::min(offset_, maxExtent());
  place();
}

bool MarqueeWidget::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    offset_ = std::min(offset_, maxExtent());
    place();
    updateGeometry();
  }
  return QWidget::event(event);
}

void MarqueeWidget::place() {
  const int childWidth = std::max(child_->sizeHint().width(), width());
  child_->setGeometry(-static_cast<int>(std::lround(offset_)), 0, childWidth, height());
}

void MarqueeWidget::enter(Phase phase) {
  phase_ = phase;
  // Both timers must stop, or a leftover one would call step during a pause.
  timer_.cancel();
  endTimer_.cancel();
  auto& clock = core::Clock::instance();
  phaseStartMs_ = clock.monotonicMs();
  switch (phase) {
    case Phase::pauseBeforeEnd:
      timer_ = clock.singleShot(timing_.pause, this, [this] { enter(Phase::toEnd); });
      break;
    case Phase::pauseBeforeStart:
      timer_ = clock.singleShot(timing_.pause, this, [this] { enter(Phase::toStart); });
      break;
    case Phase::toEnd:
    case Phase::toStart:
      timer_ = clock.repeating(kFrame, this, [this] { step(); });
      // The frames need not land on the end of the duration; this extra step does.
      endTimer_ = clock.singleShot(phase == Phase::toEnd ? timing_.animation : timing_.back, this, [this] { step(); });
      break;
  }
}

void MarqueeWidget::step() {
  const bool forward = phase_ == Phase::toEnd;
  const double duration = static_cast<double>((forward ? timing_.animation : timing_.back).count());
  const double elapsed = static_cast<double>(core::Clock::instance().monotonicMs() - phaseStartMs_);
  // A zero duration counts as finished and avoids the division.
  const double t = duration > 0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0;
  const double extent = maxExtent();
  if (forward) {
    offset_ = extent * QEasingCurve(QEasingCurve::InCubic).valueForProgress(t);
  } else {
    offset_ = extent * (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
  }
  place();
  if (t >= 1.0) enter(forward ? Phase::pauseBeforeStart : Phase::pauseBeforeEnd);
}

}  // namespace video_grid
