// A progress from 0 to 1 over a time span on the current Clock, eased by a curve: the
// step callback runs on every frame (about 60 a second) and once more with exactly 1
// at the end, then the done callback. Every timer ends with the context object and
// with the animation itself. UI thread only.
#pragma once

#include <QEasingCurve>
#include <chrono>
#include <functional>

#include "core/clock.h"

namespace core {

class ClockAnimation {
 public:
  static constexpr std::chrono::milliseconds kFrame{16};

  ClockAnimation() = default;
  ~ClockAnimation() { stop(); }
  ClockAnimation(const ClockAnimation&) = delete;
  ClockAnimation& operator=(const ClockAnimation&) = delete;

  // Starts again from 0 (a running animation stops first, without its done callback).
  // A span of 0 or less steps to 1 and ends at once.
  void start(QObject* context, std::chrono::milliseconds duration, QEasingCurve curve,
             std::function<void(double eased)> onStep, std::function<void()> onDone = {});
  // Stops without the last step and without the done callback.
  void stop();
  bool isRunning() const { return end_.isActive(); }

 private:
  void step(bool last);

  TimerHandle frames_;
  TimerHandle end_;
  int64_t startMs_ = 0;
  std::chrono::milliseconds duration_{0};
  QEasingCurve curve_;
  std::function<void(double)> onStep_;
  std::function<void()> onDone_;
};

}  // namespace core
