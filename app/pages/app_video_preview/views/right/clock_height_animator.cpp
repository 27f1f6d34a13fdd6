/*
 * Steps a widget's height by elapsed clock time and not by tick count, so a late tick makes one
 * larger jump and the animation still ends at the first tick past the duration.
 */
#include "pages/app_video_preview/views/right/clock_height_animator.h"

#include <algorithm>
#include <cmath>

namespace pages {

double easeInOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

double easeOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return 1 - std::pow(1 - t, 3);
}

ClockHeightAnimator::ClockHeightAnimator(QWidget* target, std::chrono::milliseconds duration)
    : QObject(target), target_(target), duration_(duration), to_(target->height()) {}

void ClockHeightAnimator::jumpTo(int height) {
  timer_.cancel();
  to_ = height;
  if (target_) target_->setFixedHeight(height);
}

void ClockHeightAnimator::animateTo(int height) {
  if (!target_) return;
  if (duration_.count() <= 0) return jumpTo(height);
  // Asking again for the height already being approached must not restart the curve: a new
  // startMs_ would begin it slowly again from the middle.
  if (height == to_ && (timer_.isActive() || target_->height() == height)) return;
  from_ = target_->height();
  to_ = height;
  startMs_ = core::Clock::instance().monotonicMs();
  timer_.cancel();
  timer_ = core::Clock::instance().repeating(std::chrono::milliseconds(16), this, [this] { step(); });
}

void ClockHeightAnimator::step() {
  if (!target_) return timer_.cancel();
  const double t = double(core::Clock::instance().monotonicMs() - startMs_) / double(duration_.count());
  // From 100 to 200 at a quarter of the time, easeInOut gives 4 * 0.25^3 = 0.0625, so the height
  // is 106.
  const int height = from_ + static_cast<int>(std::lround((to_ - from_) * easeInOut(t)));
  target_->setFixedHeight(height);
  if (t >= 1.0) {
    target_->setFixedHeight(to_);
    timer_.cancel();
  }
}

}  // namespace pages
