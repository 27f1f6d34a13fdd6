#include "widgets/timeline/time_scale_painter.h"

#include <QFontMetricsF>

namespace widgets {

namespace time_scale_painter {

constexpr double kRowLabelEdge = 50;

// "H:MM" without a leading zero.
std::string rowLabelText(int second) {
  const int hour = second / 3600;
  const int minute = (second % 3600) / 60;
  return std::to_string(hour) + (minute < 10 ? ":0" : ":") + std::to_string(minute);
}

}  // namespace time_scale_painter

using namespace time_scale_painter;

void paintTimelineClockText(QPainter& painter, const QString& text, QPointF topLeft, const QFont& font) {
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  const QPointF baseline(topLeft.x(), topLeft.y() + metrics.ascent());
  painter.setPen(QColor(0, 0, 0, 204));
  painter.drawText(baseline + QPointF(1, 1), text);
  painter.setPen(Qt::white);
  painter.drawText(baseline, text);
}

std::vector<TimelineScaleLabel> TimeScaleWithLabelsPainter::labels(double w) const {
  std::vector<TimelineScaleLabel> shown;
  const TimelineAxis day = axis();
  const int step = timelineScaleLabelStep(params_.zoomLevel);
  for (int second = 0; second <= kSecondsPerDay; second += step) {
    double x = day.position(second);
    // Only an end label that is shown anyway moves in: one scrolled far off stays off
    // instead of covering the labels at the edge.
    if (x < -kRowLabelEdge || x > w + kRowLabelEdge) continue;
    if (second == 0 && x < 20) x = 10;
    if (second == kSecondsPerDay && x > w - 20) x = w - 14;
    shown.push_back({rowLabelText(second), x});
  }
  return shown;
}

std::optional<std::string> TimeScaleWithLabelsPainter::hoverText() const {
  if (!params_.isHovering || !params_.mousePosition) return std::nullopt;
  return timelineClockText(axis().secondAt(params_.mousePosition->x()));
}

void TimeScaleWithLabelsPainter::paint(QPainter& painter, QSize size) const {
  const double w = size.width();
  const double h = size.height();
  const TimelineAxis day = axis();
  painter.save();
  painter.setClipRect(QRectF(0, 0, w, h));
  painter.setRenderHint(QPainter::Antialiasing);
  const bool quarters = params_.zoomLevel >= 6;
  for (const ScaleTick& tick : timelineScaleTicks(params_.zoomLevel)) {
    const double x = day.position(tick.second);
    if (x < -kTimelineDrawEdge || x > w + kTimelineDrawEdge) continue;
    double top = 0;
    double bottom = 10;
    if (tick.kind == ScaleTickKind::halfMajor) bottom = 7;
    if (tick.kind == ScaleTickKind::minor) top = 5;
    if (tick.kind == ScaleTickKind::quarter || (tick.kind == ScaleTickKind::minor && quarters)) top = 7;
    const bool major = tick.kind == ScaleTickKind::major || tick.kind == ScaleTickKind::halfMajor;
    painter.setPen(QPen(major ? QColor(128, 128, 128, 77) : QColor(128, 128, 128, 51), major ? 1 : 0.5));
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
  }

  QFont labelFont;
  labelFont.setPixelSize(10);
  painter.setFont(labelFont);
  painter.setPen(QColor(255, 255, 255, 153));
  const QFontMetricsF labelMetrics(labelFont);
  for (const TimelineScaleLabel& label : labels(w)) {
    const QString text = QString::fromStdString(label.text);
    const double tw = labelMetrics.horizontalAdvance(text);
    painter.drawText(QPointF(label.at - tw / 2, 12 + labelMetrics.ascent()), text);
  }

  if (const auto hover = hoverText()) {
    const double x = params_.mousePosition->x();
    painter.setPen(QPen(QColor(255, 255, 255, 204), 1.5));
    painter.drawLine(QPointF(x, 0), QPointF(x, h));
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromStdString(*hover);
    const double tw = metrics.horizontalAdvance(text);
    const double th = metrics.height();
    double tx = x - tw / 2;
    if (tx < 0) tx = 2;
    if (tx > w - tw) tx = w - tw - 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 153));
    painter.drawRoundedRect(QRectF(QPointF(tx - 4, 2), QPointF(tx + tw + 4, th + 4)), 3, 3);
    paintTimelineClockText(painter, text, QPointF(tx, 3), font);
  }
  painter.restore();
}

bool TimeScaleWithLabelsPainter::shouldRepaint(const TimeScaleWithLabelsPainter& previous) const {
  const Params& a = params_;
  const Params& b = previous.params_;
  return a.zoomLevel != b.zoomLevel || a.scrollOffset != b.scrollOffset || a.isHovering != b.isHovering ||
         a.mousePosition != b.mousePosition;
}

}  // namespace widgets
