/*
 * Draws the panel's icons as strokes with QPainter, so that one set of shapes serves every size
 * and colour. panelIcon prepares a transparent pixmap, scales the painter from the 24-unit box to
 * the wanted side and sets the pen; draw then only adds the shapes of the chosen icon. The shapes
 * rely on that pen and on the empty brush, so a new icon needs nothing but coordinates between 0
 * and 24.
 */
#include "file_player/file_player_panel_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace file_player {
namespace {

// Each icon is drawn in a 24 × 24 box.
void draw(QPainter& p, PanelIcon icon) {
  switch (icon) {
    case PanelIcon::search:
      p.drawEllipse(QRectF(4, 4, 12, 12));
      p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
      break;
    case PanelIcon::cross:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case PanelIcon::pin:
      p.drawLine(QPointF(9, 4), QPointF(15, 4));
      p.drawLine(QPointF(10, 4), QPointF(10, 11));
      p.drawLine(QPointF(14, 4), QPointF(14, 11));
      p.drawLine(QPointF(6, 14), QPointF(18, 14));
      p.drawLine(QPointF(10, 11), QPointF(6, 14));
      p.drawLine(QPointF(14, 11), QPointF(18, 14));
      p.drawLine(QPointF(12, 14), QPointF(12, 21));
      break;
    case PanelIcon::floating:
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
      // The small window sits in the lower right of the frame: 12 to 18 across and 11 to 16 down,
      // inside 3 to 21 and 5 to 19.
      p.drawRect(QRectF(12, 11, 6, 5));
      break;
    case PanelIcon::sweep:
      p.drawLine(QPointF(15, 3), QPointF(11, 12));
      p.drawRect(QRectF(6, 12, 10, 4));
      p.drawLine(QPointF(7, 16), QPointF(5, 21));
      p.drawLine(QPointF(11, 16), QPointF(10, 21));
      p.drawLine(QPointF(15, 16), QPointF(15, 21));
      break;
    case PanelIcon::list:
      for (const int y : {6, 12, 18}) p.drawLine(QPointF(5, y), QPointF(19, y));
      break;
    case PanelIcon::folderClosed: {
      QPainterPath path;
      path.moveTo(3, 7);
      path.lineTo(9, 7);
      path.lineTo(11, 9);
      path.lineTo(21, 9);
      path.lineTo(21, 19);
      path.lineTo(3, 19);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case PanelIcon::folderOpen: {
      QPainterPath path;
      path.moveTo(3, 19);
      path.lineTo(3, 7);
      path.lineTo(9, 7);
      path.lineTo(11, 9);
      path.lineTo(19, 9);
      path.lineTo(19, 12);
      // Starts a second outline for the front flap. closeSubpath below closes only this one, so
      // the back of the folder stays an open line.
      path.moveTo(3, 19);
      path.lineTo(7, 12);
      path.lineTo(22, 12);
      path.lineTo(18, 19);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case PanelIcon::drive:
      p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
      // A point is drawn as wide as the pen; the round cap makes it a dot.
      p.drawPoint(QPointF(17, 12.5));
      break;
    case PanelIcon::puzzle:
      p.drawRect(QRectF(5, 8, 12, 12));
      p.drawEllipse(QRectF(9, 4, 4, 4));
      p.drawEllipse(QRectF(17, 12, 4, 4));
      break;
    case PanelIcon::chevronDown:
      p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
      break;
    case PanelIcon::chevronUp:
      p.drawPolyline(QPolygonF({QPointF(6, 15), QPointF(12, 9), QPointF(18, 15)}));
      break;
    case PanelIcon::more:
      // The pen reaches 0.9 to each side of the 1.2 radius, from 0.3 to 2.1, so these rings look
      // like filled dots without a brush.
      for (const int y : {6, 12, 18}) p.drawEllipse(QPointF(12, y), 1.2, 1.2);
      break;
    case PanelIcon::dots:
      for (const int x : {6, 12, 18}) p.drawEllipse(QPointF(x, 12), 1.2, 1.2);
      break;
    case PanelIcon::videoFile:
      p.drawRoundedRect(QRectF(3, 6, 13, 12), 2, 2);
      p.drawPolyline(QPolygonF({QPointF(16, 10), QPointF(21, 7), QPointF(21, 17), QPointF(16, 14)}));
      break;
    case PanelIcon::picture:
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
      p.drawPolyline(QPolygonF({QPointF(4, 17), QPointF(9, 11), QPointF(13, 15), QPointF(16, 12), QPointF(20, 17)}));
      p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
      break;
    case PanelIcon::bin:
    // Both bins share the lid and the body; the cross is added afterwards for the second one.
    case PanelIcon::binCross:
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawLine(QPointF(9, 7), QPointF(10, 4));
      p.drawLine(QPointF(10, 4), QPointF(14, 4));
      p.drawLine(QPointF(14, 4), QPointF(15, 7));
      p.drawPolyline(QPolygonF({QPointF(6, 7), QPointF(7, 20), QPointF(17, 20), QPointF(18, 7)}));
      if (icon == PanelIcon::binCross) {
        p.drawLine(QPointF(9.5, 11), QPointF(14.5, 16));
        p.drawLine(QPointF(14.5, 11), QPointF(9.5, 16));
      }
      break;
    case PanelIcon::arrowUp:
      p.drawLine(QPointF(12, 20), QPointF(12, 5));
      p.drawPolyline(QPolygonF({QPointF(6, 11), QPointF(12, 5), QPointF(18, 11)}));
      break;
  }
}

}  // namespace

QPixmap panelIcon(PanelIcon icon, const QColor& colour, int side) {
  // Holds twice the side in pixels, to stay sharp on dense screens: side 24 gives 48 × 48 pixels.
  // The ratio set next makes Qt lay it out as 24 × 24 again, and the painter then works in those
  // units.
  QPixmap pixmap(side * 2, side * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Scales the pen along with the shapes: at side 12 the factor is 0.5 and the 1.8 line becomes
  // 0.9 wide.
  painter.scale(side / 24.0, side / 24.0);
  painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  draw(painter, icon);
  return pixmap;
}

}  // namespace file_player
