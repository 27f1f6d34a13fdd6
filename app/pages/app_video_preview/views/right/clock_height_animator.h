// Animates a widget's fixed height towards a target with an ease-in-out curve, stepped
// by core::Clock; a jump (or a zero duration) sets it at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>

#include "core/clock.h"

namespace pages {

class ClockHeightAnimator final : public QObject {
  Q_OBJECT
 public:
  ClockHeightAnimator(QWidget* target, std::chrono::milliseconds duration);

  void animateTo(int height);
  void jumpTo(int height);
  int targetHeight() const { return to_; }
  bool isRunning() const { return timer_.isActive(); }

 private:
  void step();

  QPointer<QWidget> target_;
  std::chrono::milliseconds duration_;
  int from_ = 0;
  int to_ = 0;
  int64_t startMs_ = 0;
  core::TimerHandle timer_;
};

// 0..1 → 0..1, slow at both ends.
double easeInOut(double t);
// 0..1 → 0..1, slow at the end.
double easeOut(double t);

}  // namespace pages
