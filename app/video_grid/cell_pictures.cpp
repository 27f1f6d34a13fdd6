/*
 * Draws the icons and camera pictures of the grid from lines and filled shapes, placed mostly as
 * fractions of a given box so that they scale with it. The helpers for camera, microphone and
 * speaker set pen and brush and leave them changed. The functions offered to callers therefore
 * wrap their work in save() and restore(), and a new one has to do the same. Heights grow
 * downwards, while Qt's arc angles run counter-clockwise from three o'clock in sixteenths of a
 * degree.
 */
#include "video_grid/cell_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace video_grid {
namespace {

// A camera body with its lens, in the box.
void drawCameraBody(QPainter& painter, const QRectF& box, const QColor& color) {
  // In a box of 100 by 100 the body spans 10 to 90 across and 30 to 85 down, which leaves room
  // above it for the hump.
  const QRectF body(box.left() + box.width() * 0.1, box.top() + box.height() * 0.3, box.width() * 0.8,
                    box.height() * 0.55);
  // Below a width of 21 the stroke stays at 1.5, so small pictures remain visible.
  painter.setPen(QPen(color, std::max(1.5, box.width() / 14)));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(body, box.width() * 0.08, box.width() * 0.08);
  painter.drawEllipse(body.center(), body.height() * 0.3, body.height() * 0.3);
  // Three lines form the hump on top: in the box of 100 it is 32 wide at the body, from 34 to 66,
  // and narrows to 16 at height 18.
  painter.drawLine(QPointF(body.left() + body.width() * 0.3, body.top()),
                   QPointF(body.left() + body.width() * 0.4, box.top() + box.height() * 0.18));
  painter.drawLine(QPointF(body.left() + body.width() * 0.4, box.top() + box.height() * 0.18),
                   QPointF(body.left() + body.width() * 0.6, box.top() + box.height() * 0.18));
  painter.drawLine(QPointF(body.left() + body.width() * 0.6, box.top() + box.height() * 0.18),
                   QPointF(body.left() + body.width() * 0.7, body.top()));
}

void drawMicrophone(QPainter& painter, const QRectF& b, const QColor& color) {
  painter.setPen(QPen(color, std::max(1.5, b.width() / 12)));
  painter.setBrush(Qt::NoBrush);
  // The corner radius is half the width of the capsule, which makes its ends fully round.
  painter.drawRoundedRect(QRectF(b.center().x() - b.width() * 0.15, b.top() + b.height() * 0.1, b.width() * 0.3,
                                 b.height() * 0.5),
                          b.width() * 0.15, b.width() * 0.15);
  // The lower half of an ellipse, from nine o'clock through the bottom to three o'clock. Its
  // lowest point is at 0.3 + 0.45 = 0.75 of the height, where the stem begins.
  painter.drawArc(QRectF(b.left() + b.width() * 0.25, b.top() + b.height() * 0.3, b.width() * 0.5, b.height() * 0.45),
                  180 * 16, 180 * 16);
  painter.drawLine(QPointF(b.center().x(), b.top() + b.height() * 0.75), QPointF(b.center().x(), b.bottom() - 2));
}

// The shape ends at 0.52 of the width; the rest is free for the waves or the cross that drawIcon()
// adds. It leaves the painter without a pen, so a caller that goes on drawing lines must set one.
void drawSpeaker(QPainter& painter, const QRectF& b, const QColor& color) {
  QPainterPath path;
  path.moveTo(b.left() + b.width() * 0.12, b.top() + b.height() * 0.38);
  path.lineTo(b.left() + b.width() * 0.3, b.top() + b.height() * 0.38);
  path.lineTo(b.left() + b.width() * 0.52, b.top() + b.height() * 0.15);
  path.lineTo(b.left() + b.width() * 0.52, b.top() + b.height() * 0.85);
  path.lineTo(b.left() + b.width() * 0.3, b.top() + b.height() * 0.62);
  path.lineTo(b.left() + b.width() * 0.12, b.top() + b.height() * 0.62);
  path.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(path);
}

}  // namespace

// Each case sets the pen and brush it needs, because the prepared pen is not active at the start
// and filled shapes are drawn without an outline.
void drawIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The margin of 8 percent takes up the half of a stroke that falls outside its line. In a box of
  // 100 the inner width is 84 and the stroke 8.4, so 4.2 lies outside, within the margin of 8.
  const QRectF b = box.adjusted(box.width() * 0.08, box.height() * 0.08, -box.width() * 0.08, -box.height() * 0.08);
  const double line = std::max(1.5, b.width() / 10);
  QPen pen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (icon) {
    case Icon::play: {
      QPainterPath path;
      // The triangle spans 0.25 to 0.85 of the width, so it sits a little right of the middle.
      path.moveTo(b.left() + b.width() * 0.25, b.top() + b.height() * 0.15);
      path.lineTo(b.right() - b.width() * 0.15, b.center().y());
      path.lineTo(b.left() + b.width() * 0.25, b.bottom() - b.height() * 0.15);
      path.closeSubpath();
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPath(path);
      break;
    }
    case Icon::pause:
      painter.fillRect(QRectF(b.left() + b.width() * 0.22, b.top() + b.height() * 0.15, b.width() * 0.18,
                              b.height() * 0.7),
                       color);
      painter.fillRect(QRectF(b.left() + b.width() * 0.6, b.top() + b.height() * 0.15, b.width() * 0.18,
                              b.height() * 0.7),
                       color);
      break;
    case Icon::volumeOff:
      drawSpeaker(painter, b, color);
      // Set after drawSpeaker(), which would otherwise replace it; the two lines then form a cross
      // beside the speaker.
      painter.setPen(pen);
      painter.drawLine(QPointF(b.left() + b.width() * 0.65, b.top() + b.height() * 0.35),
                       QPointF(b.right() - b.width() * 0.05, b.bottom() - b.height() * 0.35));
      painter.drawLine(QPointF(b.left() + b.width() * 0.65, b.bottom() - b.height() * 0.35),
                       QPointF(b.right() - b.width() * 0.05, b.top() + b.height() * 0.35));
      break;
    case Icon::volumeUp:
      drawSpeaker(painter, b, color);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // From -60 degrees over a span of 120, so each wave is centred on three o'clock and bulges
      // away from the speaker.
      painter.drawArc(QRectF(b.left() + b.width() * 0.35, b.top() + b.height() * 0.3, b.width() * 0.35,
                             b.height() * 0.4),
                      -60 * 16, 120 * 16);
      painter.drawArc(QRectF(b.left() + b.width() * 0.3, b.top() + b.height() * 0.12, b.width() * 0.6,
                             b.height() * 0.76),
                      -60 * 16, 120 * 16);
      break;
    case Icon::microphone:
      drawMicrophone(painter, b, color);
      break;
    case Icon::microphoneOff:
      drawMicrophone(painter, b, color);
      // The microphone sets a thinner pen of its own, so the pen for the stroke across it comes
      // afterwards.
      painter.setPen(pen);
      painter.drawLine(b.topLeft() + QPointF(b.width() * 0.15, b.height() * 0.1),
                       b.bottomRight() - QPointF(b.width() * 0.15, b.height() * 0.1));
      break;
    case Icon::recordDot:
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // A ring with a dot in it. recordFilled is a full disc of the same outer radius, so the
      // outline stays in place when recording starts.
      painter.drawEllipse(b.center(), b.width() * 0.38, b.height() * 0.38);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(b.center(), b.width() * 0.18, b.height() * 0.18);
      break;
    case Icon::recordFilled:
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(b.center(), b.width() * 0.38, b.height() * 0.38);
      break;
    case Icon::hd: {
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(b.adjusted(0, b.height() * 0.15, 0, -b.height() * 0.15), 2, 2);
      QFont font = painter.font();
      // The lower limit of 6 also keeps the pixel size valid for very small boxes.
      font.setPixelSize(std::max(6, static_cast<int>(b.height() * 0.42)));
      font.setBold(true);
      painter.setFont(font);
      painter.drawText(b, Qt::AlignCenter, QStringLiteral("HD"));
      break;
    }
    case Icon::speed:
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // The rectangle of the arc reaches from 0.1 to 1.3 of the height, so its centre is at 0.7,
      // just where the needle starts. Only the upper half is drawn, so the dial ends at 0.7 and
      // does not run out of the box.
      painter.drawArc(b.adjusted(0, b.height() * 0.1, 0, b.height() * 0.3), 0, 180 * 16);
      painter.drawLine(QPointF(b.center().x(), b.center().y() + b.height() * 0.2),
                       QPointF(b.right() - b.width() * 0.25, b.top() + b.height() * 0.3));
      break;
    case Icon::camera:
      drawCameraBody(painter, b, color);
      break;
    case Icon::fullScreen: {
      painter.setPen(pen);
      // The length of each arm of the four corner brackets, taken from the width for both
      // directions so that the arms are equal.
      const double k = b.width() * 0.3;
      painter.drawPolyline(QPolygonF({b.topLeft() + QPointF(0, k), b.topLeft(), b.topLeft() + QPointF(k, 0)}));
      painter.drawPolyline(QPolygonF({b.topRight() - QPointF(k, 0), b.topRight(), b.topRight() + QPointF(0, k)}));
      painter.drawPolyline(
          QPolygonF({b.bottomLeft() - QPointF(0, k), b.bottomLeft(), b.bottomLeft() + QPointF(k, 0)}));
      painter.drawPolyline(
          QPolygonF({b.bottomRight() - QPointF(k, 0), b.bottomRight(), b.bottomRight() - QPointF(0, k)}));
      break;
    }
    case Icon::refresh:
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // Starting at 30 degrees and running 300 leaves a gap of 60 degrees on the right; the short
      // upright line near the arc's upper end stands for the arrow head.
      painter.drawArc(b.adjusted(b.width() * 0.12, b.height() * 0.12, -b.width() * 0.12, -b.height() * 0.12),
                      30 * 16, 300 * 16);
      painter.drawLine(QPointF(b.right() - b.width() * 0.12, b.top() + b.height() * 0.1),
                       QPointF(b.right() - b.width() * 0.12, b.top() + b.height() * 0.35));
      break;
    case Icon::timer:
    case Icon::timerOff:
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // The dial is centred at 0.55 of the height and starts at 0.15, which leaves space for the
      // knob line along the top edge.
      painter.drawEllipse(b.center() + QPointF(0, b.height() * 0.05), b.width() * 0.4, b.height() * 0.4);
      painter.drawLine(b.center() + QPointF(0, b.height() * 0.05), b.center() + QPointF(0, -b.height() * 0.2));
      painter.drawLine(QPointF(b.center().x() - b.width() * 0.12, b.top()),
                       QPointF(b.center().x() + b.width() * 0.12, b.top()));
      // The two timer icons share everything but this diagonal.
      if (icon == Icon::timerOff) painter.drawLine(b.topLeft(), b.bottomRight());
      break;
  }
  painter.restore();
}

void drawBlockedIcon(QPainter& painter, QPoint centre, int size) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Integer division: a size of 45 gives a width of 4, and sizes below 30 give 2.
  painter.setPen(QPen(QColor(0x60, 0x60, 0x60), std::max(2, size / 10)));
  painter.setBrush(Qt::NoBrush);
  const double r = size / 2.0;
  painter.drawEllipse(QPointF(centre), r, r);
  // An offset of 0.7 in both directions is about 0.99 of the radius from the centre, so the stroke
  // ends on the ring.
  painter.drawLine(QPointF(centre) + QPointF(-r * 0.7, -r * 0.7), QPointF(centre) + QPointF(r * 0.7, r * 0.7));
  painter.restore();
}

// Two opposite arrows with one barb each. For a size of 30 the lines run from -15 to 15 at 5 above
// and 5 below the centre; the upper one points right with its barb above, the lower one left with
// its barb below.
void drawSwapIcon(QPainter& painter, QPoint centre, int size) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, std::max(2, size / 10), Qt::SolidLine, Qt::RoundCap));
  const double h = size / 2.0;
  const QPointF c(centre);
  painter.drawLine(c + QPointF(-h, -h / 3), c + QPointF(h, -h / 3));
  painter.drawLine(c + QPointF(h, -h / 3), c + QPointF(h / 2, -h * 0.8));
  painter.drawLine(c + QPointF(h, h / 3), c + QPointF(-h, h / 3));
  painter.drawLine(c + QPointF(-h, h / 3), c + QPointF(-h / 2, h * 0.8));
  painter.restore();
}

void drawVideoIcon(QPainter& painter, QPoint centre, int size, bool outline) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // For a size of 30 the body runs from 15 left of the centre to 6 right of it, and the lens fills
  // the remaining 9.
  const QRectF body(centre.x() - size / 2.0, centre.y() - size / 3.0, size * 0.7, size * 0.66);
  painter.setPen(QPen(Qt::white, 2));
  painter.setBrush(outline ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
  painter.drawRoundedRect(body, 3, 3);
  // A triangle whose tip touches the middle of the body's right side and which widens outwards.
  QPolygonF lens({QPointF(body.right(), body.center().y()), QPointF(centre.x() + size / 2.0, body.top()),
                  QPointF(centre.x() + size / 2.0, body.bottom())});
  painter.drawPolygon(lens);
  if (!outline) painter.drawLine(body.topLeft(), QPointF(centre.x() + size / 2.0, body.bottom()));
  painter.restore();
}

void drawNoCamera(QPainter& painter, const QRect& box) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  drawCameraBody(painter, box, QColor(0x8A, 0x8A, 0x8A));
  painter.restore();
}

void drawDisconnectedCamera(QPainter& painter, const QRect& box) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  drawCameraBody(painter, box, QColor(0x8A, 0x8A, 0x8A));
  painter.setPen(QPen(QColor(0xE5, 0x39, 0x35), std::max(2.0, box.width() / 12.0), Qt::SolidLine, Qt::RoundCap));
  // Drawn after the body so that the red stroke lies over it. QRect::right() is left + width - 1,
  // so in a box of 100 at zero the stroke runs from x = 15 to x = 84.
  painter.drawLine(QPointF(box.left() + box.width() * 0.15, box.top() + box.height() * 0.15),
                   QPointF(box.right() - box.width() * 0.15, box.bottom() - box.height() * 0.1));
  painter.restore();
}

}  // namespace video_grid
