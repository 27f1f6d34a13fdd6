#include "pages/app_cloud_play/cloud_device_list/cloud_category_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pages::cloud_play {

namespace {

void drawInfinity(QPainter& painter, const QRectF& r) {
  const double w = r.width(), h = r.height(), cy = r.center().y();
  QPainterPath path;
  path.moveTo(r.center().x(), cy);
  path.cubicTo(r.left() + w * 0.35, cy - h * 0.35, r.left(), cy - h * 0.3, r.left(), cy);
  path.cubicTo(r.left(), cy + h * 0.3, r.left() + w * 0.35, cy + h * 0.35, r.center().x(), cy);
  path.cubicTo(r.right() - w * 0.35, cy - h * 0.35, r.right(), cy - h * 0.3, r.right(), cy);
  path.cubicTo(r.right(), cy + h * 0.3, r.right() - w * 0.35, cy + h * 0.35, r.center().x(), cy);
  painter.drawPath(path);
}

void drawMotionRing(QPainter& painter, const QRectF& r) {
  const QRectF ring = r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.08);
  painter.drawArc(ring, 30 * 16, 300 * 16);
  painter.setBrush(painter.pen().color());
  painter.drawPolygon(QPolygonF({QPointF(r.center().x() - r.width() * 0.12, r.center().y() - r.height() * 0.18),
                                 QPointF(r.center().x() - r.width() * 0.12, r.center().y() + r.height() * 0.18),
                                 QPointF(r.center().x() + r.width() * 0.18, r.center().y())}));
}

void drawSparkle(QPainter& painter, const QRectF& r) {
  const QPointF c = r.center();
  const double a = r.width() * 0.45, b = r.width() * 0.1;
  QPainterPath star;
  star.moveTo(c.x(), c.y() - a);
  star.quadTo(c.x() + b, c.y() - b, c.x() + a, c.y());
  star.quadTo(c.x() + b, c.y() + b, c.x(), c.y() + a);
  star.quadTo(c.x() - b, c.y() + b, c.x() - a, c.y());
  star.quadTo(c.x() - b, c.y() - b, c.x(), c.y() - a);
  painter.drawPath(star);
}

void drawPicture(QPainter& painter, const QRectF& r) {
  const double w = r.width(), h = r.height();
  painter.drawRoundedRect(r.adjusted(0, h * 0.1, 0, -h * 0.1), 2, 2);
  painter.drawPolyline(QPolygonF({QPointF(r.left() + w * 0.12, r.bottom() - h * 0.25),
                                  QPointF(r.left() + w * 0.4, r.top() + h * 0.45),
                                  QPointF(r.left() + w * 0.6, r.bottom() - h * 0.35),
                                  QPointF(r.left() + w * 0.72, r.top() + h * 0.55),
                                  QPointF(r.right() - w * 0.1, r.bottom() - h * 0.25)}));
  painter.drawEllipse(QPointF(r.right() - w * 0.28, r.top() + h * 0.32), w * 0.07, w * 0.07);
}

void drawCamera(QPainter& painter, const QRectF& r) {
  const double w = r.width(), h = r.height();
  painter.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.2, w * 0.68, h * 0.6), 2, 2);
  painter.drawPolygon(QPolygonF({QPointF(r.left() + w * 0.68, r.center().y()), QPointF(r.right(), r.top() + h * 0.25),
                                 QPointF(r.right(), r.bottom() - h * 0.25)}));
}

}  // namespace

QPixmap cloudCategoryPixmap(int category, const QColor& colour, int side) {
  QPixmap pixmap(side * 2, side * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  const QRectF box = QRectF(0, 0, side, side).adjusted(1.5, 1.5, -1.5, -1.5);
  switch (category) {
    case 1: drawInfinity(painter, box); break;
    case 2: drawMotionRing(painter, box); break;
    case 3: drawSparkle(painter, box); break;
    case 4: drawPicture(painter, box); break;
    default: drawCamera(painter, box); break;
  }
  return pixmap;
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
