// The time scale under the rows of the horizontal day timeline: ticks and labels by
// zoom, the two end labels kept readable, and the time under the pointer.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

#include "widgets/timeline/timeline_axis.h"

namespace widgets {

struct TimelineScaleLabel {
  std::string text;
  double at = 0;  // x (centre) of a row scale, y of a column scale
};

class TimeScaleWithLabelsPainter {
 public:
  struct Params {
    double zoomLevel = 1.0;
    double scrollOffset = 0;
    double viewportWidth = 0;
    std::optional<QPointF> mousePosition;
    bool isHovering = false;
  };

  explicit TimeScaleWithLabelsPainter(Params params) : params_(std::move(params)) {}

  void paint(QPainter& painter, QSize size) const;
  bool shouldRepaint(const TimeScaleWithLabelsPainter& previous) const;

  // The labels a scale of width w shows: "H:MM", within 50 px of the strip, 0:00 moved
  // to 10 below 20 and 24:00 to w − 14 above w − 20.
  std::vector<TimelineScaleLabel> labels(double w) const;
  // The time under the pointer, seconds cut (a click rounds them).
  std::optional<std::string> hoverText() const;

 private:
  TimelineAxis axis() const { return {params_.viewportWidth, params_.zoomLevel, params_.scrollOffset}; }

  Params params_;
};

// The hover time's text with its shadow, white on a dark box.
void paintTimelineClockText(QPainter& painter, const QString& text, QPointF topLeft, const QFont& font);

}  // namespace widgets
