#include "widgets/timeline/vertical_timeline_painter.h"

#include <QCoroTask>
#include <QFontMetricsF>
#include <QPainterPath>

namespace widgets {


void VerticalTimelinePainter::paint(QPainter& painter, QSize size) {
  _fileRects.clear();
  const double w = size.width();
  const double h = size.height();
  const TimelineAxis day = axis();
  painter.save();
  painter.setClipRect(QRectF(0, 0, w, h));
  painter.setRenderHint(QPainter::Antialiasing);

  const int count = timelineGridLineCount(params_.zoomLevel);
  painter.setPen(QPen(QColor(128, 128, 128, 26), 1));
  for (int i = 0; i <= count; ++i) {
    const double y = day.span() * i / count - day.scroll;
    if (y >= -kTimelineDrawEdge && y <= h + kTimelineDrawEdge) painter.drawLine(QPointF(0, y), QPointF(w, y));
  }
  if (params_.recordFiles)
    for (const TimelineFile& file : *params_.recordFiles)
      if (file) paintFile(painter, file, w, h);

  if (params_.currentProgress) {
    const double y = day.position(*params_.currentProgress);
    if (y >= -kTimelineDrawEdge && y <= h + kTimelineDrawEdge) {
      const QColor colour = QColor::fromRgba(kTimelinePlayMarkerColor);
      QPen line(colour, 2);
      line.setCapStyle(Qt::RoundCap);
      painter.setPen(line);
      painter.drawLine(QPointF(0, y), QPointF(w - 8, y));
      QPainterPath triangle;
      triangle.moveTo(w - 8, y);
      triangle.lineTo(w - 2, y - 6);
      triangle.lineTo(w - 2, y + 6);
      triangle.closeSubpath();
      painter.fillPath(triangle, colour);
    }
  }
  if (params_.hoverProgress) {
    const double y = day.position(*params_.hoverProgress);
    if (y >= -kTimelineDrawEdge && y <= h + kTimelineDrawEdge)
      paintTimelineDash(painter, QPointF(0, y), QPointF(w, y), QColor(255, 255, 255, 179), 3, 6);
  }
  if (params_.isHovering && params_.mousePosition) {
    const double y = params_.mousePosition->y();
    paintTimelineDash(painter, QPointF(0, y), QPointF(w, y), QColor(255, 255, 255, 153), 2, 4);
  }
  painter.restore();
}

void VerticalTimelinePainter::paintFile(QPainter& painter, const TimelineFile& file, double w, double h) {
  const TimelineAxis day = axis();
  const double sy = day.position(file->startTime);
  const double ey = day.position(file->endTime);
  const double orig = ey - sy;
  if (ey < -kTimelineDrawEdge || sy > h + kTimelineDrawEdge) return;
  const double top = std::max(-kTimelineDrawEdge, sy);
  const double length = std::min(ey, h + kTimelineDrawEdge) - top;
  if (length <= 0) return;
  const QRectF bar(QPointF(2, top), QPointF(w - 2, top + length));
  _fileRects.push_back({bar, file});
  const QColor colour = QColor::fromRgba(timelineRecordColor(*file, params_.getFileTypeColor));
  paintTimelineBar(painter, bar, *file, colour, TimelineBarAxis::vertical);

  if (orig > 20 && length > 16) {
    QFont font;
    font.setWeight(QFont::Medium);
    font.setPixelSize(static_cast<int>(std::lround(std::min(8 + 0.5 * params_.zoomLevel, 10.0))));
    const QFontMetricsF metrics(font);
    const QString text =
        metrics.elidedText(QString::fromStdString(_formatDuration(file->endTime - file->startTime)), Qt::ElideRight,
                           std::max(0.0, w - 8));
    const double tw = metrics.horizontalAdvance(text);
    const double y = bar.center().y() - metrics.height() / 2;
    if (y + metrics.height() > 0 && y < h) {
      painter.setFont(font);
      painter.setPen(Qt::white);
      painter.drawText(QPointF(bar.center().x() - tw / 2, y + metrics.ascent()), text);
    }
  }
}

bool VerticalTimelinePainter::shouldRepaint(const VerticalTimelinePainter& previous) const {
  const Params& a = params_;
  const Params& b = previous.params_;
  return a.recordFiles != b.recordFiles || a.zoomLevel != b.zoomLevel || a.scrollOffset != b.scrollOffset ||
         a.isHovering != b.isHovering || a.mousePosition != b.mousePosition || a.currentProgress != b.currentProgress ||
         a.hoverProgress != b.hoverProgress;
}

VerticalTimelinePainter::Tap VerticalTimelinePainter::tapAt(QPointF position) const {
  Tap tap;
  tap.second = axis().roundedSecondAt(position.y());
  for (const _VerticalFileRect& entry : _fileRects) {
    if (!timelineRectHolds(entry.rect, position)) continue;
    tap.file = entry.file;
    return tap;
  }
  if (!params_.recordFiles) return tap;
  const TimelineFiles& files = *params_.recordFiles;
  for (const TimelineFile& file : files) {
    if (file && file->startTime <= tap.second && tap.second <= file->endTime) {
      tap.file = file;
      return tap;
    }
  }
  int nearestGap = 0;
  for (const TimelineFile& file : files) {
    if (!file) continue;
    const int gap = file->startTime > tap.second ? file->startTime - tap.second : tap.second - file->endTime;
    if (!tap.file || gap < nearestGap || (gap == nearestGap && file->startTime > tap.file->startTime)) {
      tap.file = file;
      nearestGap = gap;
    }
  }
  return tap;
}

QCoro::Task<int> VerticalTimelinePainter::handleTap(QPointF position) const {
  const Tap tap = tapAt(position);
  const TimelineFileClick click = params_.onFileClick;
  if (tap.file && click) co_await click(tap.file, tap.second);
  co_return tap.second;
}

}  // namespace widgets
