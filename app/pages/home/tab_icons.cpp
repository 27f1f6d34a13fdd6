/*
 * Draws the tab icons as outlines in a single colour. Points are fractions of the box, so the
 * shapes scale with it, while the line width of 1.6 and the corner radius of 2 stay fixed. The
 * painter's state is saved and restored around the drawing, so the caller's pen and brush survive.
 */
#include "pages/home/tab_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace pages {

void drawTabIcon(QPainter& painter, TabIcon icon, const QRectF& box, QColor colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // Half of the line, 0.8, falls outside a shape's edge, so an inset of 1 keeps it within the box.
  // An 18 pixel box leaves w = h = 16.
  const QRectF r = box.adjusted(1, 1, -1, -1);
  const double w = r.width(), h = r.height();
  switch (icon) {
    case TabIcon::videoCamera:
      painter.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.2, w * 0.68, h * 0.6), 2, 2);
      // The triangle's tip touches the body's right edge, so both use 0.68 of the width.
      painter.drawPolygon(QPolygonF({QPointF(r.left() + w * 0.68, r.center().y()), QPointF(r.right(), r.top() + h * 0.25),
                                     QPointF(r.right(), r.bottom() - h * 0.25)}));
      break;
    case TabIcon::videoSettings:
      painter.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.1, w, h * 0.65), 2, 2);
      painter.drawEllipse(QPointF(r.center().x(), r.top() + h * 0.42), w * 0.14, w * 0.14);
      painter.drawLine(QPointF(r.left() + w * 0.3, r.bottom()), QPointF(r.right() - w * 0.3, r.bottom()));
      break;
    case TabIcon::cloudDownload: {
      QPainterPath cloud;
      cloud.moveTo(r.left() + w * 0.25, r.top() + h * 0.75);
      // Qt counts angles counter-clockwise from three o'clock, so the negative sweeps run
      // clockwise: the left side from bottom to top, the crown, then the right side from top to
      // bottom. arcTo joins each arc to the last point with a line, and closing the path draws the
      // flat base at 0.75 of the height.
      cloud.arcTo(QRectF(r.left(), r.top() + h * 0.35, w * 0.4, h * 0.4), 270, -180);
      cloud.arcTo(QRectF(r.left() + w * 0.2, r.top() + h * 0.1, w * 0.55, h * 0.55), 160, -160);
      cloud.arcTo(QRectF(r.left() + w * 0.6, r.top() + h * 0.35, w * 0.4, h * 0.4), 90, -180);
      cloud.closeSubpath();
      painter.drawPath(cloud);
      painter.drawLine(QPointF(r.center().x(), r.top() + h * 0.4), QPointF(r.center().x(), r.bottom()));
      painter.drawPolyline(QPolygonF({QPointF(r.center().x() - w * 0.12, r.bottom() - h * 0.12),
                                      QPointF(r.center().x(), r.bottom()), QPointF(r.center().x() + w * 0.12, r.bottom() - h * 0.12)}));
      break;
    }
    case TabIcon::videoCollection:
      painter.drawRoundedRect(QRectF(r.left() + w * 0.2, r.top(), w * 0.8, h * 0.8), 2, 2);
      painter.drawPolyline(QPolygonF({QPointF(r.left(), r.top() + h * 0.2), QPointF(r.left(), r.bottom()),
                                      QPointF(r.right() - w * 0.2, r.bottom())}));
      painter.drawPolygon(QPolygonF({QPointF(r.left() + w * 0.5, r.top() + h * 0.22), QPointF(r.left() + w * 0.5, r.top() + h * 0.58),
                                     QPointF(r.left() + w * 0.78, r.top() + h * 0.4)}));
      break;
    case TabIcon::search:
      painter.drawEllipse(QRectF(r.left(), r.top(), w * 0.7, h * 0.7));
      // The ring's centre and radius are both 0.35, so its lower right edge lies at 0.35 + 0.35 *
      // 0.707, about 0.6, where the handle starts.
      painter.drawLine(QPointF(r.left() + w * 0.6, r.top() + h * 0.6), r.bottomRight());
      break;
  }
  painter.restore();
}

}  // namespace pages
