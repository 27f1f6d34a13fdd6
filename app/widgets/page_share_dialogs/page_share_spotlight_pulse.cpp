/*
 * Turns elapsed clock time into a triangle wave: the repeating timer only triggers onFrame_, while
 * value() works out the height from startMs_ as long as the timer is active and returns held_
 * otherwise.
 */
#include "widgets/page_share_dialogs/page_share_spotlight_pulse.h"

#include <cmath>

#include "core/clock_animation.h"

namespace widgets {

SpotlightPulse::SpotlightPulse(QObject* context, std::function<void()> onFrame)
    : context_(context), onFrame_(std::move(onFrame)) {}

void SpotlightPulse::start() {
  frames_.cancel();
  startMs_ = core::Clock::instance().monotonicMs();
  frames_ = core::Clock::instance().repeating(core::ClockAnimation::kFrame, context_, [this] {
    if (onFrame_) onFrame_();
  });
}

void SpotlightPulse::hold(double value) {
  // Cancelled before the callback, so that a value() read inside it already gives held_.
  frames_.cancel();
  held_ = value;
  if (onFrame_) onFrame_();
}

// Folds the time into a cycle of 1240 ms: 310 ms gives 0.5 going up, 930 ms gives t = 1.5 and so
// 0.5 coming down.
double SpotlightPulse::value() const {
  if (!frames_.isActive()) return held_;
  const int64_t half = kSpotlightPulseHalf.count();
  const int64_t elapsed = std::max<int64_t>(0, core::Clock::instance().monotonicMs() - startMs_) % (2 * half);
  const double t = static_cast<double>(elapsed) / static_cast<double>(half);
  return t <= 1.0 ? t : 2.0 - t;
}

}  // namespace widgets
