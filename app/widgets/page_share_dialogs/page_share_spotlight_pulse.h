// The pulse of the management dialog's spotlighted row on core::Clock: 0 -> 1 -> 0,
// 620 ms each way, without end, until `hold` stops it at a value (0.22 after 3200 ms).
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

#include "core/clock.h"

namespace widgets {

inline constexpr std::chrono::milliseconds kSpotlightPulseHalf{620};
inline constexpr std::chrono::milliseconds kSpotlightPulseFor{3200};
inline constexpr double kSpotlightHeldValue = 0.22;
inline constexpr std::chrono::milliseconds kSpotlightScroll{360};
inline constexpr double kSpotlightScrollAlignment = 0.45;

class SpotlightPulse {
 public:
  SpotlightPulse(QObject* context, std::function<void()> onFrame);
  ~SpotlightPulse() { stop(); }
  SpotlightPulse(const SpotlightPulse&) = delete;
  SpotlightPulse& operator=(const SpotlightPulse&) = delete;

  // From 0 again, back and forth.
  void start();
  // Stops the frames and holds `value`.
  void hold(double value);
  void stop() { frames_.cancel(); }
  bool isRunning() const { return frames_.isActive(); }
  // The raw value 0..1 (before the ease-in-out curve).
  double value() const;

 private:
  QObject* context_;
  std::function<void()> onFrame_;
  core::TimerHandle frames_;
  int64_t startMs_ = 0;
  double held_ = 0;
};

}  // namespace widgets
