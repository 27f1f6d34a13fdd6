/*
 * Paints the dialog's small icons as vector shapes into a transparent pixmap. logIcon prepares the
 * pixmap and the scaling, then draw works purely in grid units, so one set of coordinates serves
 * every size and pixel ratio.
 */
#include "widgets/management/log_dialog_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace widgets {
namespace log_dialog_icons {

// Drawn on a 24 x 24 grid and scaled.
constexpr qreal kGrid = 24.0;

void draw(QPainter& p, LogIcon icon, const QColor& colour) {
  const QPen line(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (icon) {
    case LogIcon::checkCircle: {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(QRectF(2, 2, 20, 20));
      // The mark is white on the filled disc, so it must be painted after it.
      p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 9)}));
      break;
    }
    case LogIcon::error: {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(QRectF(2, 2, 20, 20));
      p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(12, 7), QPointF(12, 13.5));
      // A point takes the pen's width and round cap, which makes it the dot of the exclamation
      // mark.
      p.drawPoint(QPointF(12, 17));
      break;
    }
    case LogIcon::barChart:
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      // The three bars share a base line at 20: 12 + 8, 5 + 15 and 9 + 11.
      p.drawRect(QRectF(5, 12, 3, 8));
      p.drawRect(QRectF(10.5, 5, 3, 15));
      p.drawRect(QRectF(16, 9, 3, 11));
      break;
    case LogIcon::arrowBack:
      p.setPen(line);
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
      break;
    case LogIcon::close:
      p.setPen(line);
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
  }
}

}  // namespace log_dialog_icons

QPixmap logIcon(LogIcon icon, const QColor& colour, int side, qreal devicePixelRatio) {
  // Side 18 at ratio 2 gives 36 x 36 real pixels. With the ratio set on the pixmap, the painter
  // counts in logical pixels, so the scale below uses the side alone.
  QPixmap pixmap(QSize(side, side) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap's pixels are undefined until filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(side / log_dialog_icons::kGrid, side / log_dialog_icons::kGrid);
  log_dialog_icons::draw(painter, icon, colour);
  return pixmap;
}

}  // namespace widgets
