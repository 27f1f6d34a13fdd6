// The 30 px scale beside the vertical day strip: ticks and "HH:MM" labels by zoom,
// the time under the pointer, and the panel's hover second as an extra labelled line.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QSize>
#include <optional>
#include <vector>

#include "widgets/timeline/time_scale_painter.h"

namespace widgets {

class VerticalTimeScalePainter {
 public:
  struct Params {
    double zoomLevel = 1.0;
    double scrollOffset = 0;
    double viewportHeight = 0;
    std::optional<QPointF> mousePosition;
    bool isHovering = false;
    std::optional<int> externalHoverSeconds;
  };

  explicit VerticalTimeScalePainter(Params params) : params_(std::move(params)) {}

  void paint(QPainter& painter, QSize size) const;
  bool shouldRepaint(const VerticalTimeScalePainter& previous) const;

  // The labels a scale of height h shows, at their y, within 30 px of it.
  std::vector<TimelineScaleLabel> labels(double h) const;
  // The pointer's time (seconds cut) and the panel's hover second, when shown.
  std::optional<std::string> hoverText() const;
  std::optional<std::string> externalText(double h) const;

 private:
  TimelineAxis axis() const { return {params_.viewportHeight, params_.zoomLevel, params_.scrollOffset}; }
  void paintTimeBox(QPainter& painter, double y, const std::string& text, double h) const;

  Params params_;
};

}  // namespace widgets
