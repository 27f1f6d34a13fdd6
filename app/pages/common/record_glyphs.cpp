/*
 * Turns a RecordGlyph value into a pixmap by calling a small painting function through a table
 * indexed by the enum's number. recordGlyphPixmap sets the pen, an empty brush and an inset square
 * box, and the chosen function places its shapes relative to that box, so one description serves
 * different sizes. Functions with solid parts set the brush themselves, which lasts only as long
 * as the painter made for that pixmap. Arc angles count in sixteenths of a degree,
 * counter-clockwise from three o'clock.
 */
#include "pages/common/record_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pages {

namespace {

using Draw = void (*)(QPainter&, const QRectF&);

// Maps fractions of the box to a point, y growing downward: in a box from 1.5 to 16.5, x 0.5 gives
// 1.5 + 15 * 0.5 = 9.
QPointF at(const QRectF& r, double x, double y) { return {r.left() + r.width() * x, r.top() + r.height() * y}; }

// One curve of four cubic pieces that starts and ends at the centre: the left loop over the top
// and back below, then the right loop likewise. The control points beside the centre mirror each
// other, so the strokes cross there without a kink.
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
  // Runs from 30 to 330 degrees, which leaves a gap of 60 degrees centred on three o'clock.
  painter.drawArc(ring, 30 * 16, 300 * 16);
  // The brush takes the pen's colour to make the triangle solid.
  painter.setBrush(painter.pen().color());
  painter.drawPolygon(QPolygonF({at(r, 0.38, 0.32), at(r, 0.38, 0.68), at(r, 0.68, 0.5)}));
}

void drawSparkle(QPainter& painter, const QRectF& r) {
  const QPointF c = r.center();
  // The tips lie a from the centre and the control points b along both axes, so a larger b gives a
  // fatter star. Both come from the width, which relies on the box being square.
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
  painter.drawPolyline(QPolygonF(
      {at(r, 0.12, 0.75), at(r, 0.4, 0.45), at(r, 0.6, 0.65), at(r, 0.72, 0.55), at(r, 0.9, 0.75)}));
  painter.drawEllipse(at(r, 0.72, 0.32), w * 0.07, w * 0.07);
}

void drawCamera(QPainter& painter, const QRectF& r) {
  const double w = r.width(), h = r.height();
  painter.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.2, w * 0.68, h * 0.6), 2, 2);
  // The triangle's tip at 0.68 touches the right edge of the body, which is 0.68 wide, so the two
  // values change together.
  painter.drawPolygon(QPolygonF({at(r, 0.68, 0.5), at(r, 1.0, 0.25), at(r, 1.0, 0.75)}));
}

void drawMotionPhoto(QPainter& painter, const QRectF& r) {
  // Starting at 100 degrees, the span of 300 ends at 400, which is 40 again, so the gap lies
  // between 40 and 100 degrees.
  painter.drawArc(r.adjusted(1, 1, -1, -1), 100 * 16, 300 * 16);
  painter.drawEllipse(r.center(), r.width() * 0.18, r.height() * 0.18);
}

void drawPerson(QPainter& painter, const QRectF& r) {
  painter.drawEllipse(at(r, 0.5, 0.25), r.width() * 0.16, r.height() * 0.16);
  // The shoulders start at 0.5, below the head's lower edge at 0.25 + 0.16 = 0.41, and the path
  // stays open at the bottom.
  QPainterPath body;
  body.moveTo(at(r, 0.18, 0.95));
  body.quadTo(at(r, 0.2, 0.5), at(r, 0.5, 0.5));
  body.quadTo(at(r, 0.8, 0.5), at(r, 0.82, 0.95));
  painter.drawPath(body);
}

void drawFire(QPainter& painter, const QRectF& r) {
  QPainterPath flame;
  flame.moveTo(at(r, 0.5, 0.05));
  flame.cubicTo(at(r, 0.95, 0.45), at(r, 0.85, 0.95), at(r, 0.5, 0.95));
  flame.cubicTo(at(r, 0.15, 0.95), at(r, 0.05, 0.55), at(r, 0.35, 0.35));
  // Ends on the starting point, so the outline is closed without closeSubpath.
  flame.quadTo(at(r, 0.4, 0.55), at(r, 0.5, 0.05));
  painter.drawPath(flame);
}

void drawWarning(QPainter& painter, const QRectF& r) {
  painter.drawPolygon(QPolygonF({at(r, 0.5, 0.05), at(r, 0.97, 0.92), at(r, 0.03, 0.92)}));
  painter.drawLine(at(r, 0.5, 0.38), at(r, 0.5, 0.64));
  // The pen's round cap makes a single point show as a dot.
  painter.drawPoint(at(r, 0.5, 0.78));
}

void drawFrameCorners(QPainter& painter, const QRectF& r) {
  // Each arm covers 0.3 of a side, so 0.4 of it stays open between two corners.
  const double k = 0.3;
  painter.drawPolyline(QPolygonF({at(r, 0, k), at(r, 0, 0), at(r, k, 0)}));
  painter.drawPolyline(QPolygonF({at(r, 1 - k, 0), at(r, 1, 0), at(r, 1, k)}));
  painter.drawPolyline(QPolygonF({at(r, 1, 1 - k), at(r, 1, 1), at(r, 1 - k, 1)}));
  painter.drawPolyline(QPolygonF({at(r, k, 1), at(r, 0, 1), at(r, 0, 1 - k)}));
}

void drawClock(QPainter& painter, const QRectF& r) {
  painter.drawEllipse(r.adjusted(1, 1, -1, -1));
  painter.drawPolyline(QPolygonF({at(r, 0.5, 0.22), at(r, 0.5, 0.5), at(r, 0.72, 0.62)}));
}

void drawParking(QPainter& painter, const QRectF& r) {
  painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 2, 2);
  // The letter is one stroke: up the stem, along the top, round the bowl in two curves and back to
  // the stem at 0.54.
  QPainterPath p;
  p.moveTo(at(r, 0.38, 0.8));
  p.lineTo(at(r, 0.38, 0.22));
  p.lineTo(at(r, 0.58, 0.22));
  p.quadTo(at(r, 0.75, 0.22), at(r, 0.75, 0.38));
  p.quadTo(at(r, 0.75, 0.54), at(r, 0.58, 0.54));
  p.lineTo(at(r, 0.38, 0.54));
  painter.drawPath(p);
}

void drawOpposedArrows(QPainter& painter, const QRectF& r) {
  painter.drawLine(at(r, 0.1, 0.32), at(r, 0.9, 0.32));
  painter.drawPolyline(QPolygonF({at(r, 0.72, 0.15), at(r, 0.9, 0.32), at(r, 0.72, 0.49)}));
  painter.drawLine(at(r, 0.9, 0.68), at(r, 0.1, 0.68));
  painter.drawPolyline(QPolygonF({at(r, 0.28, 0.51), at(r, 0.1, 0.68), at(r, 0.28, 0.85)}));
}

void drawBriefcase(QPainter& painter, const QRectF& r) {
  painter.drawRoundedRect(QRectF(at(r, 0.05, 0.3), at(r, 0.95, 0.9)), 2, 2);
  painter.drawRect(QRectF(at(r, 0.35, 0.12), at(r, 0.65, 0.3)));
  painter.drawLine(at(r, 0.05, 0.55), at(r, 0.95, 0.55));
}

void drawCar(QPainter& painter, const QRectF& r) {
  painter.drawPolygon(QPolygonF({at(r, 0.05, 0.75), at(r, 0.05, 0.5), at(r, 0.22, 0.45), at(r, 0.32, 0.25),
                                 at(r, 0.68, 0.25), at(r, 0.78, 0.45), at(r, 0.95, 0.5), at(r, 0.95, 0.75)}));
  // Both radii come from the width, so the wheels are circles.
  painter.drawEllipse(at(r, 0.27, 0.78), r.width() * 0.09, r.width() * 0.09);
  painter.drawEllipse(at(r, 0.73, 0.78), r.width() * 0.09, r.width() * 0.09);
}

void drawParcel(QPainter& painter, const QRectF& r) {
  painter.drawPolygon(QPolygonF({at(r, 0.5, 0.05), at(r, 0.95, 0.27), at(r, 0.95, 0.75), at(r, 0.5, 0.97),
                                 at(r, 0.05, 0.75), at(r, 0.05, 0.27)}));
  // The lid's front edges meet the upright edge at the middle of the box, which makes the hexagon
  // read as a cube.
  painter.drawPolyline(QPolygonF({at(r, 0.05, 0.27), at(r, 0.5, 0.5), at(r, 0.95, 0.27)}));
  painter.drawLine(at(r, 0.5, 0.5), at(r, 0.5, 0.97));
}

void drawElectricBike(QPainter& painter, const QRectF& r) {
  painter.drawEllipse(at(r, 0.2, 0.72), r.width() * 0.17, r.width() * 0.17);
  painter.drawEllipse(at(r, 0.8, 0.72), r.width() * 0.17, r.width() * 0.17);
  painter.drawPolyline(QPolygonF({at(r, 0.2, 0.72), at(r, 0.45, 0.45), at(r, 0.68, 0.45), at(r, 0.8, 0.72)}));
  // The bolt ends at 0.4, just above the frame's top bar at 0.45.
  painter.drawPolyline(QPolygonF({at(r, 0.55, 0.08), at(r, 0.45, 0.25), at(r, 0.6, 0.25), at(r, 0.5, 0.4)}));
}

void drawTimeLapse(QPainter& painter, const QRectF& r) {
  // From 90 degrees the span of 300 ends at 390, or 30, so the gap is at the upper right.
  painter.drawArc(r.adjusted(1, 1, -1, -1), 90 * 16, 300 * 16);
  QPainterPath wedge;
  wedge.moveTo(r.center());
  // arcTo first joins the centre to twelve o'clock, then the negative sweep goes clockwise to
  // three o'clock; closing the path returns to the centre.
  wedge.arcTo(r.adjusted(r.width() * 0.25, r.height() * 0.25, -r.width() * 0.25, -r.height() * 0.25), 90, -90);
  wedge.closeSubpath();
  painter.setBrush(painter.pen().color());
  painter.drawPath(wedge);
}

void drawAlertBell(QPainter& painter, const QRectF& r) {
  QPainterPath bell;
  bell.moveTo(at(r, 0.12, 0.78));
  bell.lineTo(at(r, 0.22, 0.62));
  bell.lineTo(at(r, 0.22, 0.42));
  bell.quadTo(at(r, 0.22, 0.12), at(r, 0.5, 0.12));
  bell.quadTo(at(r, 0.78, 0.12), at(r, 0.78, 0.42));
  bell.lineTo(at(r, 0.78, 0.62));
  bell.lineTo(at(r, 0.88, 0.78));
  bell.closeSubpath();
  painter.drawPath(bell);
  painter.drawLine(at(r, 0.5, 0.3), at(r, 0.5, 0.52));
  painter.drawPoint(at(r, 0.5, 0.64));
  // Starting at 180 degrees and sweeping 180 draws only the lower half of the ellipse, the clapper
  // under the rim.
  painter.drawArc(QRectF(at(r, 0.4, 0.8), at(r, 0.6, 0.96)), 180 * 16, 180 * 16);
}

void drawEqualiser(QPainter& painter, const QRectF& r) {
  // Heights run downward, so the smallest value is the tallest bar: 0.15 gives a length of 0.77,
  // and 0.6 only 0.32.
  const double tops[] = {0.45, 0.15, 0.35, 0.6, 0.25};
  for (int i = 0; i < 5; ++i) {
    const double x = 0.1 + 0.2 * i;
    painter.drawLine(at(r, x, 0.92), at(r, x, tops[i]));
  }
}

void drawChild(QPainter& painter, const QRectF& r) {
  painter.drawEllipse(r.adjusted(1, 1, -1, -1));
  painter.drawPoint(at(r, 0.36, 0.42));
  painter.drawPoint(at(r, 0.64, 0.42));
  // Angles 200 to 340 lie in the lower half, which gives the smile.
  painter.drawArc(QRectF(at(r, 0.32, 0.5), at(r, 0.68, 0.76)), 200 * 16, 140 * 16);
  painter.drawArc(QRectF(at(r, 0.42, 0.0), at(r, 0.6, 0.2)), 180 * 16, 180 * 16);
}

void drawThermometer(QPainter& painter, const QRectF& r) {
  QPainterPath tube;
  tube.moveTo(at(r, 0.4, 0.62));
  tube.lineTo(at(r, 0.4, 0.15));
  tube.quadTo(at(r, 0.4, 0.04), at(r, 0.5, 0.04));
  tube.quadTo(at(r, 0.6, 0.04), at(r, 0.6, 0.15));
  tube.lineTo(at(r, 0.6, 0.62));
  painter.drawPath(tube);
  painter.drawEllipse(at(r, 0.5, 0.78), r.width() * 0.17, r.width() * 0.17);
  // Ends at 0.72, inside the bulb, whose top edge is at about 0.61.
  painter.drawLine(at(r, 0.5, 0.3), at(r, 0.5, 0.72));
}

void drawPaw(QPainter& painter, const QRectF& r) {
  painter.setBrush(painter.pen().color());
  painter.drawEllipse(at(r, 0.5, 0.7), r.width() * 0.22, r.height() * 0.18);
  const QPointF toes[] = {at(r, 0.18, 0.42), at(r, 0.38, 0.2), at(r, 0.62, 0.2), at(r, 0.82, 0.42)};
  for (const QPointF& toe : toes) painter.drawEllipse(toe, r.width() * 0.09, r.height() * 0.11);
}

void drawRecordDot(QPainter& painter, const QRectF& r) {
  painter.drawEllipse(r.adjusted(1, 1, -1, -1));
  // Set after the ring is drawn, so that only the inner dot is filled.
  painter.setBrush(painter.pen().color());
  painter.drawEllipse(r.center(), r.width() * 0.24, r.height() * 0.24);
}

// In the order of RecordGlyph.
constexpr Draw kDraw[] = {
    drawCamera,      drawInfinity, drawMotionRing,   drawSparkle,      drawPicture,    drawMotionPhoto,
    drawPerson,      drawFire,     drawWarning,      drawFrameCorners, drawClock,      drawParking,
    drawOpposedArrows, drawBriefcase, drawCar,       drawParcel,       drawElectricBike, drawTimeLapse,
    drawAlertBell,   drawEqualiser, drawChild,       drawThermometer,  drawPaw,        drawRecordDot,
};
// Catches a table whose length differs from the enum's: recordDot is 23, so 24 entries are needed.
// It can't see two entries swapped, and a new glyph added after recordDot has to be named here
// instead.
static_assert(std::size(kDraw) == static_cast<size_t>(RecordGlyph::recordDot) + 1);

}  // namespace

QPixmap recordGlyphPixmap(RecordGlyph glyph, const QColor& colour, int side) {
  // Twice the pixels with a ratio of 2 keeps the glyph sharp on dense screens: side 18 makes 36 by
  // 36 pixels, while the painter still works in 18 units.
  QPixmap pixmap(side * 2, side * 2);
  pixmap.setDevicePixelRatio(2.0);
  // A new pixmap's content is undefined until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // The inset leaves room for half the pen's width, 0.75, at the edges. Side 18 gives a box of 15;
  // a side of 3 or less leaves no area to draw in.
  const QRectF box = QRectF(0, 0, side, side).adjusted(1.5, 1.5, -1.5, -1.5);
  kDraw[static_cast<size_t>(glyph)](painter, box);
  return pixmap;
}

}  // namespace pages
