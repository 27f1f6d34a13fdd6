/*
 * Draws the preset tab's glyphs as strokes whose coordinates are fractions of the box's width, so
 * one description serves all sizes. `drawPresetIcon` sets up the pen and an empty brush, then
 * picks the shape; the helpers rely on that setup and put back whatever painter state they change.
 * `presetIcon` runs the same drawing into pixmaps to make a button icon. Boxes are expected to be
 * square, because the height is not used for scaling.
 */
#include "pages/app_video_preview/views/ptz/preset_sheet_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace pages {
namespace preset_sheet_icons {

// A double-headed arrow through the box's centre at `angle` degrees (0: horizontal).
void doubleArrow(QPainter& p, const QRectF& b, qreal angle) {
  // The arrow is described lying flat around the origin and then turned, so the vertical and the
  // horizontal icon share their numbers.
  const qreal s = b.width();
  p.save();
  p.translate(b.center());
  p.rotate(angle);
  // The shaft stops at 0.36, just short of the tips at 0.38, so its round cap does not stick out
  // beyond the heads.
  p.drawLine(QPointF(-s * 0.36, 0), QPointF(s * 0.36, 0));
  QPainterPath heads;
  heads.moveTo(-s * 0.2, -s * 0.16);
  heads.lineTo(-s * 0.38, 0);
  heads.lineTo(-s * 0.2, s * 0.16);
  heads.moveTo(s * 0.2, -s * 0.16);
  heads.lineTo(s * 0.38, 0);
  heads.lineTo(s * 0.2, s * 0.16);
  p.drawPath(heads);
  p.restore();
}

// A circular arrow around the box's centre with a dot at the middle.
void loop(QPainter& p, const QRectF& b, const QColor& c) {
  const qreal s = b.width();
  const QRectF ring = b.adjusted(s * 0.16, s * 0.16, -s * 0.16, -s * 0.16);
  // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
  // starts at 60 degrees and spans 300, which leaves the gap at the upper right.
  p.drawArc(ring, 60 * 16, 300 * 16);
  const qreal r = ring.width() / 2;
  // The arrow's tip sits on the arc's start. The sine is subtracted because y grows downwards: in
  // a box of 22 the radius is 7.48 and the tip lies 3.74 right of and 6.48 above the centre.
  const QPointF tip(ring.center().x() + r * qCos(qDegreesToRadians(60.0)),
                    ring.center().y() - r * qSin(qDegreesToRadians(60.0)));
  QPainterPath head;
  head.moveTo(tip + QPointF(-s * 0.16, -s * 0.04));
  head.lineTo(tip);
  head.lineTo(tip + QPointF(-s * 0.02, s * 0.16));
  p.drawPath(head);
  // The dot is filled and has no outline, unlike the rest; the saved state brings the stroke pen
  // back.
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(ring.center(), s * 0.08, s * 0.08);
  p.restore();
}

// A crosshair in a ring.
void crosshair(QPainter& p, const QRectF& b) {
  // The four hairs cross the ring at 0.26 but end 0.12 short of the centre, which keeps the middle
  // open.
  const qreal s = b.width();
  const QPointF c = b.center();
  p.drawEllipse(c, s * 0.26, s * 0.26);
  p.drawLine(QPointF(c.x(), b.top() + s * 0.1), QPointF(c.x(), c.y() - s * 0.12));
  p.drawLine(QPointF(c.x(), c.y() + s * 0.12), QPointF(c.x(), b.bottom() - s * 0.1));
  p.drawLine(QPointF(b.left() + s * 0.1, c.y()), QPointF(c.x() - s * 0.12, c.y()));
  p.drawLine(QPointF(c.x() + s * 0.12, c.y()), QPointF(b.right() - s * 0.1, c.y()));
}

// Drawn flat with its point to the left; the turn by -45 degrees is counterclockwise on screen and
// brings the point to the lower left.
void pencil(QPainter& p, const QRectF& b) {
  const qreal s = b.width();
  p.save();
  p.translate(b.center());
  p.rotate(-45);
  p.drawRect(QRectF(-s * 0.26, -s * 0.09, s * 0.46, s * 0.18));
  QPainterPath tip;
  tip.moveTo(-s * 0.26, -s * 0.09);
  tip.lineTo(-s * 0.4, 0);
  tip.lineTo(-s * 0.26, s * 0.09);
  p.drawPath(tip);
  p.restore();
}

// A shield with an eye: the position the camera keeps watching.
void shield(QPainter& p, const QRectF& b) {
  // The two curves mirror each other about the vertical middle, so a change to one needs the same
  // change in the other.
  const qreal s = b.width();
  const qreal l = b.left(), t = b.top();
  QPainterPath outline;
  outline.moveTo(l + s * 0.5, t + s * 0.1);
  outline.lineTo(l + s * 0.84, t + s * 0.24);
  outline.cubicTo(l + s * 0.84, t + s * 0.6, l + s * 0.7, t + s * 0.8, l + s * 0.5, t + s * 0.9);
  outline.cubicTo(l + s * 0.3, t + s * 0.8, l + s * 0.16, t + s * 0.6, l + s * 0.16, t + s * 0.24);
  outline.closeSubpath();
  p.drawPath(outline);
  p.drawEllipse(QPointF(l + s * 0.5, t + s * 0.48), s * 0.1, s * 0.1);
}

}  // namespace preset_sheet_icons

using namespace preset_sheet_icons;

void drawPresetIcon(QPainter& p, PresetIcon icon, const QRectF& b, const QColor& c) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = b.width();
  // The stroke scales with the box but never gets thinner than 1.5: a box of 22 gives 2, one of 16
  // would give 1.45 and gets 1.5.
  p.setPen(QPen(c, qMax(1.5, s / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF m = b.center();
  switch (icon) {
    case PresetIcon::verticalCruise:
      doubleArrow(p, b, 90);
      break;
    case PresetIcon::horizontalCruise:
      doubleArrow(p, b, 0);
      break;
    case PresetIcon::presetCruise:
      loop(p, b, c);
      break;
    case PresetIcon::calibration:
      crosshair(p, b);
      break;
    case PresetIcon::edit:
      pencil(p, b);
      break;
    case PresetIcon::watchPosition:
      shield(p, b);
      break;
    case PresetIcon::close:
      p.drawLine(m + QPointF(-s * 0.22, -s * 0.22), m + QPointF(s * 0.22, s * 0.22));
      p.drawLine(m + QPointF(s * 0.22, -s * 0.22), m + QPointF(-s * 0.22, s * 0.22));
      break;
    case PresetIcon::plus:
      p.drawLine(m + QPointF(0, -s * 0.3), m + QPointF(0, s * 0.3));
      p.drawLine(m + QPointF(-s * 0.3, 0), m + QPointF(s * 0.3, 0));
      break;
  }
  p.restore();
}

// Renders the icon at single and double density, so it stays sharp on high-density screens.
QIcon presetIcon(PresetIcon icon, const QColor& colour, int side) {
  QIcon result;
  for (const qreal ratio : {1.0, 2.0}) {
    QPixmap pixmap(QSize(side, side) * ratio);
    // With the ratio set, the painter works in logical units: for side 22 the second pixmap has 44
    // pixels, yet the box passed on is still 22.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's pixels are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawPresetIcon(painter, icon, QRectF(0, 0, side, side), colour);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    result.addPixmap(pixmap);
  }
  return result;
}

}  // namespace pages
