/*
 * Runs a timed animation on the installed Clock: a repeating timer reports eased progress from
 * elapsed time, and a single-shot timer delivers the final step, which stops both timers and calls
 * onDone.
 */
#include "core/clock_animation.h"

#include <algorithm>

namespace core {

void ClockAnimation::start(QObject* context, std::chrono::milliseconds duration, QEasingCurve curve,
                           std::function<void(double)> onStep, std::function<void()> onDone) {
  stop();
  onStep_ = std::move(onStep);
  onDone_ = std::move(onDone);
  curve_ = std::move(curve);
  duration_ = duration;
  auto& clock = Clock::instance();
  startMs_ = clock.monotonicMs();
  // A zero or negative duration jumps to the end within this call, so step never divides by zero.
  if (duration <= std::chrono::milliseconds::zero()) {
    step(true);
    return;
  }
  frames_ = clock.repeating(kFrame, context, [this] { step(false); });
  end_ = clock.singleShot(duration, context, [this] { step(true); });
}

void ClockAnimation::stop() {
  frames_.cancel();
  end_.cancel();
}

void ClockAnimation::step(bool last) {
  double progress = 1.0;
  if (!last) {
    const double elapsed = double(Clock::instance().monotonicMs() - startMs_);
    // With a duration of 200 ms, 50 ms elapsed gives 0.25; a late frame is held at 1.0.
    progress = std::clamp(elapsed / double(duration_.count()), 0.0, 1.0);
  }
  // The callbacks may start this animation again or destroy its owner: keep them here.
  auto onStep = onStep_;
  if (onStep) onStep(curve_.valueForProgress(progress));
  if (!last) return;
  stop();
  auto onDone = std::move(onDone_);
  onDone_ = nullptr;
  if (onDone) onDone();
}

}  // namespace core
