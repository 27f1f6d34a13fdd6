/*
 * Draws the glyphs with QPainter into a transparent pixmap, without image assets. Coordinates are
 * fractions of the side, so one set of numbers serves every size. A shared pen and an empty brush
 * are set up first; a case that needs a filled shape or a cut-out changes the painter's state for
 * itself, and since each case ends in a break, such a change does not reach another glyph.
 */
#include "widgets/file_panel/file_panel_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace widgets {

namespace {

// The head is two 45-degree strokes that meet at the shaft's lower end; wing is both their
// sideways and their upward reach. With cx 7, bottom 9 and wing 3 they start at (4, 6) and (10,
// 6).
void arrowDown(QPainter& p, double cx, double top, double bottom, double wing) {
  p.drawLine(QPointF(cx, top), QPointF(cx, bottom));
  p.drawLine(QPointF(cx - wing, bottom - wing), QPointF(cx, bottom));
  p.drawLine(QPointF(cx + wing, bottom - wing), QPointF(cx, bottom));
}

}  // namespace

QPixmap filePanelGlyph(FilePanelGlyph glyph, const QColor& colour, int side) {
  // For side 14 this gives 28 by 28 pixels that count as 14 by 14 logical units. The ratio is set
  // before the painter opens, so the drawing below can use the plain side and still come out sharp
  // on dense screens.
  QPixmap pixmap(side * 2, side * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = side;
  // The stroke grows with the glyph but keeps a floor: side 14 gives about 1.27, side 34 about
  // 3.1, and a side below 13.2 gets 1.2.
  QPen pen(colour, std::max(1.2, s / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The margin of a tenth leaves room for the outer half of the stroke, which would otherwise be
  // cut off at the pixmap's edge.
  const QRectF circle(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
  switch (glyph) {
    case FilePanelGlyph::stopCircle:
      p.drawEllipse(circle);
      p.fillRect(QRectF(s * 0.36, s * 0.36, s * 0.28, s * 0.28), colour);
      break;
    case FilePanelGlyph::cancelCircle:
      p.drawEllipse(circle);
      p.drawLine(QPointF(s * 0.36, s * 0.36), QPointF(s * 0.64, s * 0.64));
      p.drawLine(QPointF(s * 0.64, s * 0.36), QPointF(s * 0.36, s * 0.64));
      break;
    case FilePanelGlyph::download:
      arrowDown(p, s * 0.5, s * 0.12, s * 0.68, s * 0.22);
      p.drawLine(QPointF(s * 0.18, s * 0.86), QPointF(s * 0.82, s * 0.86));
      break;
    case FilePanelGlyph::downloadForOffline:
      p.drawEllipse(circle);
      arrowDown(p, s * 0.5, s * 0.28, s * 0.62, s * 0.14);
      p.drawLine(QPointF(s * 0.34, s * 0.72), QPointF(s * 0.66, s * 0.72));
      break;
    case FilePanelGlyph::sendToDevice:
      p.drawRoundedRect(QRectF(s * 0.12, s * 0.5, s * 0.76, s * 0.36), s * 0.06, s * 0.06);
      p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.42));
      p.drawLine(QPointF(s * 0.36, s * 0.26), QPointF(s * 0.5, s * 0.12));
      p.drawLine(QPointF(s * 0.64, s * 0.26), QPointF(s * 0.5, s * 0.12));
      break;
    case FilePanelGlyph::target:
      p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
      // The brush is set after the ring is drawn, so the ring stays hollow and only the centre dot
      // is filled.
      p.setBrush(colour);
      p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.1, s * 0.1);
      p.drawLine(QPointF(s * 0.5, s * 0.04), QPointF(s * 0.5, s * 0.2));
      p.drawLine(QPointF(s * 0.5, s * 0.8), QPointF(s * 0.5, s * 0.96));
      p.drawLine(QPointF(s * 0.04, s * 0.5), QPointF(s * 0.2, s * 0.5));
      p.drawLine(QPointF(s * 0.8, s * 0.5), QPointF(s * 0.96, s * 0.5));
      break;
    case FilePanelGlyph::remove:
      p.drawRect(QRectF(s * 0.26, s * 0.3, s * 0.48, s * 0.58));
      p.drawLine(QPointF(s * 0.16, s * 0.22), QPointF(s * 0.84, s * 0.22));
      p.drawLine(QPointF(s * 0.4, s * 0.12), QPointF(s * 0.6, s * 0.12));
      break;
    case FilePanelGlyph::refresh: {
      // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
      // from 60 to 360 degrees and leaves a gap at the upper right; its start, at about (0.67,
      // 0.21) of the side, is where the arrow head's tip sits.
      p.drawArc(circle.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06), 60 * 16, 300 * 16);
      const QPointF tip(s * 0.68, s * 0.2);
      p.drawLine(tip, QPointF(s * 0.72, s * 0.38));
      p.drawLine(tip, QPointF(s * 0.52, s * 0.2));
      break;
    }
    case FilePanelGlyph::share:
      p.setBrush(colour);
      for (const QPointF dot : {QPointF(s * 0.72, s * 0.22), QPointF(s * 0.28, s * 0.5), QPointF(s * 0.72, s * 0.78)})
        p.drawEllipse(dot, s * 0.1, s * 0.1);
      p.drawLine(QPointF(s * 0.72, s * 0.22), QPointF(s * 0.28, s * 0.5));
      p.drawLine(QPointF(s * 0.72, s * 0.78), QPointF(s * 0.28, s * 0.5));
      break;
    case FilePanelGlyph::info:
      p.drawEllipse(circle);
      p.drawLine(QPointF(s * 0.5, s * 0.44), QPointF(s * 0.5, s * 0.72));
      p.drawPoint(QPointF(s * 0.5, s * 0.3));
      break;
    case FilePanelGlyph::folderOpen: {
      // The folder's back is an open path, since the slanted front drawn next shares its lower
      // left corner and covers the missing edges.
      QPainterPath path;
      path.moveTo(s * 0.1, s * 0.8);
      path.lineTo(s * 0.1, s * 0.22);
      path.lineTo(s * 0.4, s * 0.22);
      path.lineTo(s * 0.48, s * 0.32);
      path.lineTo(s * 0.82, s * 0.32);
      path.lineTo(s * 0.82, s * 0.44);
      p.drawPath(path);
      QPainterPath front;
      front.moveTo(s * 0.1, s * 0.8);
      front.lineTo(s * 0.24, s * 0.44);
      front.lineTo(s * 0.94, s * 0.44);
      front.lineTo(s * 0.8, s * 0.8);
      front.closeSubpath();
      p.drawPath(front);
      break;
    }
    case FilePanelGlyph::cloudDone: {
      QPainterPath cloud;
      cloud.addEllipse(QRectF(s * 0.08, s * 0.42, s * 0.36, s * 0.36));
      cloud.addEllipse(QRectF(s * 0.26, s * 0.2, s * 0.46, s * 0.46));
      cloud.addEllipse(QRectF(s * 0.56, s * 0.4, s * 0.36, s * 0.38));
      cloud.addRect(QRectF(s * 0.26, s * 0.5, s * 0.5, s * 0.28));
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      // simplified() merges the ellipses and the rectangle into one outline. Filled as they are,
      // the path's default odd-even rule would leave holes where two of them overlap.
      p.drawPath(cloud.simplified());
      p.setCompositionMode(QPainter::CompositionMode_Clear);  // the tick is cut out of the cloud
      // The black never shows: in Clear mode the pixels under the stroke become transparent
      // whatever the pen's colour.
      p.setPen(QPen(Qt::black, s / 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(QPointF(s * 0.36, s * 0.56), QPointF(s * 0.46, s * 0.66));
      p.drawLine(QPointF(s * 0.46, s * 0.66), QPointF(s * 0.66, s * 0.44));
      break;
    }
  }
  return pixmap;
}

}  // namespace widgets
