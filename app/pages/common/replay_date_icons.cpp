/*
 * Draws the date row's two icons with QPainter at run time, in the colour the caller passes. Both
 * begin with the same transparent pixmap, and every point of their outlines is a fraction of
 * `side`, so the shapes scale with the asked size while the 1.5 pen width stays the same.
 */
#include "pages/common/replay_date_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace pages {

namespace {

QPixmap blankDatePixmap(int side) {
  QPixmap pixmap(side * 2, side * 2);
  // The ratio has to be set before a painter opens on the pixmap: a side of 16 then gives 32 by 32
  // device pixels that are painted and laid out as 16 by 16.
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QIcon datePinIcon(bool filled, const QColor& colour, int side) {
  QPixmap pixmap = blankDatePixmap(side);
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

QPixmap dateCalendarPixmap(const QColor& colour, int side) {
  QPixmap pixmap = blankDatePixmap(side);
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

}  // namespace pages
