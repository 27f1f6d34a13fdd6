#include "pages/app_cloud_play/cloud_device_list/cloud_category_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "pages/common/record_glyphs.h"

namespace pages::cloud_play {

QPixmap cloudCategoryPixmap(int category, const QColor& colour, int side) {
  switch (category) {
    case 1: return recordGlyphPixmap(RecordGlyph::infinity, colour, side);
    case 2: return recordGlyphPixmap(RecordGlyph::motionRing, colour, side);
    case 3: return recordGlyphPixmap(RecordGlyph::sparkle, colour, side);
    case 4: return recordGlyphPixmap(RecordGlyph::picture, colour, side);
    default: return recordGlyphPixmap(RecordGlyph::videoCamera, colour, side);
  }
}

QIcon cloudCategoryIcon(int category, const QColor& colour, int side) {
  return QIcon(cloudCategoryPixmap(category, colour, side));
}

namespace {

QPixmap blank(int side) {
  QPixmap pixmap(side * 2, side * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QIcon cloudPinIcon(bool filled, const QColor& colour, int side) {
  QPixmap pixmap = blank(side);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
  const double s = side;
  QPainterPath head;
  head.moveTo(s * 0.35, s * 0.12);
  head.lineTo(s * 0.65, s * 0.12);
  head.lineTo(s * 0.6, s * 0.42);
  head.lineTo(s * 0.75, s * 0.58);
  head.lineTo(s * 0.25, s * 0.58);
  head.lineTo(s * 0.4, s * 0.42);
  head.closeSubpath();
  painter.drawPath(head);
  painter.drawLine(QPointF(s * 0.5, s * 0.58), QPointF(s * 0.5, s * 0.9));
  return QIcon(pixmap);
}

QPixmap cloudCalendarPixmap(const QColor& colour, int side) {
  QPixmap pixmap = blank(side);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const double s = side;
  painter.drawRoundedRect(QRectF(s * 0.12, s * 0.2, s * 0.76, s * 0.68), 2, 2);
  painter.drawLine(QPointF(s * 0.12, s * 0.4), QPointF(s * 0.88, s * 0.4));
  painter.drawLine(QPointF(s * 0.32, s * 0.1), QPointF(s * 0.32, s * 0.28));
  painter.drawLine(QPointF(s * 0.68, s * 0.1), QPointF(s * 0.68, s * 0.28));
  return pixmap;
}

}  // namespace pages::cloud_play
