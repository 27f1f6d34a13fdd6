// The day of a replay timeline laid along one axis: second t of the day lies at
// t × length × zoom / 86400 − scroll, so that at zoom z the visible length shows
// 86400 / z seconds. The horizontal rows, their scale and the vertical columns all
// map time through this one type.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "widgets/timeline/record_file_timeline.h"

namespace widgets {

inline constexpr int kSecondsPerDay = 86400;
inline constexpr double kMinTimelineZoom = 1.0;
inline constexpr double kMaxTimelineZoom = 10.0;
inline constexpr double kTimelineZoomStep = 0.1;
// Shapes are drawn this far beyond each end of the visible range.
inline constexpr double kTimelineDrawEdge = 10;

// A day's files of one device, in drawing order. The list is replaced, never changed,
// so that painters can tell a new list by its object; the pages change a file's cache
// state in place.
using TimelineFiles = std::vector<std::shared_ptr<RecordFileTimeline>>;
using TimelineFileList = std::shared_ptr<const TimelineFiles>;

struct TimelineAxis {
  double length = 0;  // W (rows) or H (columns): the visible length at zoom 1
  double zoom = 1.0;
  double scroll = 0;

  double span() const { return length * zoom; }
  double position(double second) const { return second * span() / kSecondsPerDay - scroll; }
  // The second of the day at a position, unrounded and unclamped; 0 without a length.
  double secondAt(double pos) const { return span() > 0 ? (pos + scroll) * kSecondsPerDay / span() : 0; }
  // The nearest whole second at a position (halves away from zero), clamped to the day.
  int roundedSecondAt(double pos) const {
    return std::clamp(static_cast<int>(std::lround(secondAt(pos))), 0, kSecondsPerDay);
  }
  double maxScroll() const { return std::max(0.0, length * zoom - length); }
};

// Grid lines of a row or column: hours below 2×, half hours below 4×, else quarters.
inline int timelineGridLineCount(double zoom) { return zoom < 2 ? 24 : (zoom < 4 ? 48 : 96); }

// 45 → "45s", 125 → "2m", 3600 → "1h", 3725 → "1h2m".
std::string _formatDuration(int seconds);

// "HH:MM:SS" of a second of the day kept as a real number: whole hours and minutes, the
// seconds cut (not rounded); the end of the day reads 24:00:00.
std::string timelineClockText(double second);

// The marks of a time scale at a zoom, each at a second of the day.
enum class ScaleTickKind {
  major,      // the band's main step
  halfMajor,  // the half hours from 4×, drawn as major but shorter
  minor,      // the other hours, or the half hours, below 4×
  quarter,    // the quarter hours from 6×
};
struct ScaleTick {
  int second = 0;
  ScaleTickKind kind = ScaleTickKind::major;
};
std::vector<ScaleTick> timelineScaleTicks(double zoom);

// Seconds between two labels of a time scale: 3 hours up to 1.5×, 2 hours below 2.5×,
// 1 hour below 6×, else half an hour.
int timelineScaleLabelStep(double zoom);

}  // namespace widgets
