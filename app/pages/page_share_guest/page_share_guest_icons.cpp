/*
 * Draws the receiver page's icons from lines and arcs instead of loading images. The two public
 * functions pass the colour, the side and a drawing callback to widgets::drawnIcon(), and draw()
 * picks the shapes for the requested icon. The coordinates are the same for every size. QPainter
 * measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock, hence the
 * factors of 16.
 */
#include "pages/page_share_guest/page_share_guest_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/controls/icon_canvas.h"

namespace pages {
namespace {

// The outline is left open at the lower left, where the waves go. Both arcs are quarter circles
// around (4, 16), with radii 5 and 9: the first box starts at (-1, 11) and is 10 wide, the second
// at (-5, 7) and is 18 wide.
void drawCastFrame(QPainter& p) {
  QPainterPath frame;
  frame.moveTo(3, 8);
  frame.lineTo(3, 5);
  frame.lineTo(21, 5);
  frame.lineTo(21, 19);
  frame.lineTo(14, 19);
  p.drawPath(frame);
  p.drawArc(QRectF(-1, 11, 10, 10), 0, 90 * 16);
  p.drawArc(QRectF(-5, 7, 18, 18), 0, 90 * 16);
  p.drawPoint(QPointF(3.5, 18.5));
}

// A quadratic curve reaches only halfway to its control point: with ends at y 12 and control
// points at 2 and 22, the lids peak at 7 and 17, leaving room for the pupil from 9 to 15.
void drawEye(QPainter& p) {
  QPainterPath eye;
  eye.moveTo(2, 12);
  eye.quadTo(12, 2, 22, 12);
  eye.quadTo(12, 22, 2, 12);
  p.drawPath(eye);
  p.drawEllipse(QPointF(12, 12), 3, 3);
}

void draw(QPainter& p, PageShareGuestIcon icon) {
  switch (icon) {
    case PageShareGuestIcon::back:
      p.drawLine(QPointF(20, 12), QPointF(4, 12));
      p.drawPolyline(QPolygonF({{10, 6}, {4, 12}, {10, 18}}));
      break;
    case PageShareGuestIcon::linkOff:
      // Starts at the top and turns 180 degrees through the left, giving a link open to the right;
      // the next arc mirrors it.
      p.drawArc(QRectF(2, 8, 9, 8), 90 * 16, 180 * 16);
      p.drawArc(QRectF(13, 8, 9, 8), -90 * 16, 180 * 16);
      p.drawLine(QPointF(8, 12), QPointF(10, 12));
      p.drawLine(QPointF(14, 12), QPointF(16, 12));
      p.drawLine(QPointF(4, 4), QPointF(20, 20));
      break;
    case PageShareGuestIcon::radar:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
      p.drawLine(QPointF(12, 12), QPointF(18.5, 5.5));
      break;
    case PageShareGuestIcon::refresh:
      // Runs from 60 to 350 degrees, which leaves a gap of 70 degrees at the right for the arrow
      // head.
      p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
      p.drawPolyline(QPolygonF({{16, 3}, {16.5, 6.5}, {13, 7.5}}));
      break;
    case PageShareGuestIcon::key:
      p.drawEllipse(QPointF(7, 12), 4, 4);
      p.drawLine(QPointF(11, 12), QPointF(21, 12));
      p.drawLine(QPointF(17, 12), QPointF(17, 16));
      p.drawLine(QPointF(20, 12), QPointF(20, 15));
      break;
    case PageShareGuestIcon::login:
      p.drawPolyline(QPolygonF({{14, 4}, {20, 4}, {20, 20}, {14, 20}}));
      p.drawLine(QPointF(3, 12), QPointF(15, 12));
      p.drawPolyline(QPolygonF({{11, 8}, {15, 12}, {11, 16}}));
      break;
    case PageShareGuestIcon::paste:
      p.drawRoundedRect(QRectF(5, 5, 14, 16), 2, 2);
      p.drawRoundedRect(QRectF(9, 3, 6, 4), 1, 1);
      break;
    case PageShareGuestIcon::lock:
      p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
      // The upper half of an ellipse centred at y 10; the two short lines carry its ends down to
      // the body at 11.
      p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
      p.drawLine(QPointF(8, 10), QPointF(8, 11));
      p.drawLine(QPointF(16, 10), QPointF(16, 11));
      break;
    case PageShareGuestIcon::cast:
      drawCastFrame(p);
      break;
    case PageShareGuestIcon::castConnected:
      drawCastFrame(p);
      // fillRect() does not use the pen, so the pen's colour is passed to match the outline.
      p.fillRect(QRectF(7, 8, 11, 8), p.pen().color());
      break;
    case PageShareGuestIcon::history:
      // The negative span runs clockwise from 200 degrees to -110, that is 250, so the gap of 50
      // degrees lies at the lower left.
      p.drawArc(QRectF(3, 3, 18, 18), 200 * 16, -310 * 16);
      p.drawPolyline(QPolygonF({{2, 9}, {3.5, 13}, {7, 11}}));
      p.drawPolyline(QPolygonF({{12, 7}, {12, 12}, {15.5, 14}}));
      break;
    case PageShareGuestIcon::person:
      p.drawEllipse(QPointF(12, 8), 4, 4);
      // Only the upper half of the ellipse is drawn: shoulders that rise from y 21 to 14, below
      // the head, which ends at 12.
      p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
      break;
    case PageShareGuestIcon::hearing:
      p.drawArc(QRectF(4, 4, 16, 16), 0, 180 * 16);
      p.drawRoundedRect(QRectF(3, 12, 4, 7), 1.5, 1.5);
      p.drawRoundedRect(QRectF(17, 12, 4, 7), 1.5, 1.5);
      break;
    case PageShareGuestIcon::mic:
      p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
      // The lower half of a circle around (12, 12); its lowest point, (12, 18), is where the stem
      // begins.
      p.drawArc(QRectF(6, 6, 12, 12), 180 * 16, 180 * 16);
      p.drawLine(QPointF(12, 18), QPointF(12, 21));
      break;
    case PageShareGuestIcon::info:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 17));
      p.drawPoint(QPointF(12, 7.5));
      break;
    case PageShareGuestIcon::eye:
      drawEye(p);
      break;
    case PageShareGuestIcon::eyeOff:
      drawEye(p);
      p.drawLine(QPointF(4, 4), QPointF(20, 20));
      break;
    case PageShareGuestIcon::password:
      for (const qreal x : {6.0, 12.0, 18.0}) p.drawEllipse(QPointF(x, 11), 1.5, 1.5);
      p.drawLine(QPointF(3, 18), QPointF(21, 18));
      break;
  }
}

}  // namespace

QPixmap pageShareGuestPixmap(PageShareGuestIcon icon, const QColor& colour, int side, qreal devicePixelRatio) {
  return widgets::drawnIcon(colour, side, devicePixelRatio, [icon](QPainter& painter) { draw(painter, icon); });
}

// The icon holds one pixmap, so Qt derives the disabled look from it unless the caller adds
// another.
QIcon pageShareGuestIcon(PageShareGuestIcon icon, const QColor& colour, int side) {
  return QIcon(pageShareGuestPixmap(icon, colour, side));
}

}  // namespace pages
