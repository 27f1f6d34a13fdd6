#include "widgets/timeline/vertical_time_scale_painter.h"

#include <QFontMetricsF>
#include <cstdio>

namespace widgets {

namespace vertical_time_scale_painter {

constexpr double kColumnLabelEdge = 30;

std::string columnLabelText(int second) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", second / 3600, (second % 3600) / 60);
  return text;
}

QFont timeFont() {
  QFont font;
  font.setPixelSize(9);
  font.setBold(true);
  return font;
}

}  // namespace vertical_time_scale_painter

using namespace vertical_time_scale_painter;

std::vector<TimelineScaleLabel> VerticalTimeScalePainter::labels(double h) const {
  std::vector<TimelineScaleLabel> shown;
  const TimelineAxis day = axis();
  const int step = timelineScaleLabelStep(params_.zoomLevel);
  for (int second = 0; second <= kSecondsPerDay; second += step) {
    const double y = day.position(second);
    if (y >= -kColumnLabelEdge && y <= h + kColumnLabelEdge) shown.push_back({columnLabelText(second), y});
  }
  return shown;
}

std::optional<std::string> VerticalTimeScalePainter::hoverText() const {
  if (!params_.isHovering || !params_.mousePosition) return std::nullopt;
  return timelineClockText(axis().secondAt(params_.mousePosition->y()));
}

std::optional<std::string> VerticalTimeScalePainter::externalText(double h) const {
  if (!params_.externalHoverSeconds) return std::nullopt;
  const double y = axis().position(*params_.externalHoverSeconds);
  if (y < -kTimelineDrawEdge || y > h + kTimelineDrawEdge) return std::nullopt;
  return timelineClockText(*params_.externalHoverSeconds);
}

void VerticalTimeScalePainter::paintTimeBox(QPainter& painter, double y, const std::string& text, double h) const {
  const QFont font = timeFont();
  const QFontMetricsF metrics(font);
  const QString shown = QString::fromStdString(text);
  const double tw = metrics.horizontalAdvance(shown);
  const double th = metrics.height();
  const double ty = std::max(2.0, std::min(y - th / 2, h - th - 2));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 153));
  painter.drawRoundedRect(QRectF(QPointF(1, ty - 1), QPointF(tw + 7, ty + th + 1)), 3, 3);
  paintTimelineClockText(painter, shown, QPointF(1, ty), font);
}

void VerticalTimeScalePainter::paint(QPainter& painter, QSize size) const {
  const double w = size.width();
  const double h = size.height();
  const TimelineAxis day = axis();
  painter.save();
  painter.setClipRect(QRectF(0, 0, w, h));
  painter.setRenderHint(QPainter::Antialiasing);
  const bool quarters = params_.zoomLevel >= 6;
  for (const ScaleTick& tick : timelineScaleTicks(params_.zoomLevel)) {
    const double y = day.position(tick.second);
    if (y < -kTimelineDrawEdge || y > h + kTimelineDrawEdge) continue;
    double length = 10;
    if (tick.kind == ScaleTickKind::halfMajor) length = 7;
    if (tick.kind == ScaleTickKind::minor) length = quarters ? 5 : 6;
    if (tick.kind == ScaleTickKind::quarter) length = 5;
    const bool major = tick.kind == ScaleTickKind::major || tick.kind == ScaleTickKind::halfMajor;
    painter.setPen(QPen(major ? QColor(128, 128, 128, 89) : QColor(128, 128, 128, 51), major ? 1 : 0.5));
    painter.drawLine(QPointF(w, y), QPointF(w - length, y));
  }
  QFont labelFont;
  labelFont.setPixelSize(9);
  const QFontMetricsF labelMetrics(labelFont);
  painter.setFont(labelFont);
  painter.setPen(QColor(255, 255, 255, 153));
  for (const TimelineScaleLabel& label : labels(h))
    painter.drawText(QPointF(2, label.at - 6 + labelMetrics.ascent()), QString::fromStdString(label.text));

  if (const auto hover = hoverText()) {
    const double y = params_.mousePosition->y();
    painter.setPen(QPen(QColor(255, 255, 255, 204), 1.2));
    painter.drawLine(QPointF(0, y), QPointF(w, y));
    paintTimeBox(painter, y, *hover, h);
  }
  if (const auto extra = externalText(h)) {
    const double y = day.position(*params_.externalHoverSeconds);
    painter.setPen(QPen(QColor(255, 255, 255, 166), 1));
    painter.drawLine(QPointF(0, y), QPointF(w, y));
    paintTimeBox(painter, y, *extra, h);
  }
  painter.restore();
}

bool VerticalTimeScalePainter::shouldRepaint(const VerticalTimeScalePainter& previous) const {
  const Params& a = params_;
  const Params& b = previous.params_;
  return a.zoomLevel != b.zoomLevel || a.scrollOffset != b.scrollOffset || a.isHovering != b.isHovering ||
         a.mousePosition != b.mousePosition || a.externalHoverSeconds != b.externalHoverSeconds;
}

}  // namespace widgets
