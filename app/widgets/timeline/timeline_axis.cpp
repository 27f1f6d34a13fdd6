/*
 * Turns seconds and zoom levels into texts and marks by plain arithmetic, without state; the tick
 * list and the label step agree, so that multiples of the step fall on ticks at every zoom.
 */
#include "widgets/timeline/timeline_axis.h"

#include <cstdio>

namespace widgets {

std::string _formatDuration(int seconds) {
  if (seconds < 60) return std::to_string(seconds) + "s";
  if (seconds < 3600) return std::to_string(seconds / 60) + "m";
  const int hours = seconds / 3600;
  const int minutes = (seconds % 3600) / 60;
  // Leftover seconds are dropped: 7230 gives "2h".
  if (minutes < 1) return std::to_string(hours) + "h";
  return std::to_string(hours) + "h" + std::to_string(minutes) + "m";
}

std::string timelineClockText(double second) {
  const double t = std::clamp(second, 0.0, static_cast<double>(kSecondsPerDay));
  const int whole = static_cast<int>(t);  // cut, as the label does
  // Room for "24:00:00", the longest text the clamp allows, and its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", whole / 3600, (whole % 3600) / 60, whole % 60);
  return text;
}

std::vector<ScaleTick> timelineScaleTicks(double zoom) {
  std::vector<ScaleTick> ticks;
  if (zoom <= 1.5) {
    for (int hour = 0; hour <= 24; ++hour)
      ticks.push_back({hour * 3600, hour % 3 == 0 ? ScaleTickKind::major : ScaleTickKind::minor});
    return ticks;
  }
  for (int half = 0; half <= 48; ++half) {
    const bool wholeHour = half % 2 == 0;
    if (zoom < 4) {
      ticks.push_back({half * 1800, wholeHour ? ScaleTickKind::major : ScaleTickKind::minor});
    } else {
      ticks.push_back({half * 1800, wholeHour ? ScaleTickKind::major : ScaleTickKind::halfMajor});
      // The last half-hour mark gets no quarter after it: 48 × 1800 + 900 = 87300 would lie past
      // the end of the day at 86400.
      if (zoom >= 6 && half < 48) ticks.push_back({half * 1800 + 900, ScaleTickKind::quarter});
    }
  }
  return ticks;
}

int timelineScaleLabelStep(double zoom) {
  if (zoom <= 1.5) return 3 * 3600;
  if (zoom < 2.5) return 2 * 3600;
  if (zoom < 6) return 3600;
  return 1800;
}

}  // namespace widgets
