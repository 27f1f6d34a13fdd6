/*
 * Paints the row icons from lines and simple shapes: rowIcon asks rowIconPixmap for two densities,
 * which prepares a transparent pixmap and lets draw put the shape on it. Heights are taken from
 * the box width too, so the box has to be square. draw starts with an outline pen and an empty
 * brush, and the cases that want a filled shape switch these themselves. chevron, triangle and
 * camera are shared parts that paint with whatever pen and brush are set when they are called.
 */
#include "pages/app_video_preview/views/right/row_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "video_grid/cell_pictures.h"

namespace pages {
namespace row_icons {

// At 0 degrees the tip points down; positive angles turn clockwise on screen, so -90 points right
// and 180 up. The path is laid around the origin, which is why the painter moves to the box centre
// before it turns.
void chevron(QPainter& p, const QRectF& b, qreal angleDegrees) {
  p.save();
  p.translate(b.center());
  p.rotate(angleDegrees);
  const qreal s = b.width() / 4;
  QPainterPath path;
  path.moveTo(-s, -s / 2);
  path.lineTo(0, s / 2);
  path.lineTo(s, -s / 2);
  p.drawPath(path);
  p.restore();
}

// dir mirrors the shape about the centre: in a 20 px box with up set, s is 5, the base lies at y
// 12.5 and the tip at 7.5.
void triangle(QPainter& p, const QRectF& b, bool up) {
  const qreal s = b.width() / 4;
  const QPointF c = b.center();
  QPolygonF tri;
  const qreal dir = up ? -1 : 1;
  tri << QPointF(c.x() - s, c.y() - dir * s / 2) << QPointF(c.x() + s, c.y() - dir * s / 2)
      << QPointF(c.x(), c.y() + dir * s / 2);
  p.drawPolygon(tri);
}

// In a 20 px box the body spans x 2 to 13 and y 6 to 14, and the lens widens from its tip at (13,
// 10) to x 18.
void camera(QPainter& p, const QRectF& b) {
  const qreal w = b.width();
  const QRectF body(b.left() + w * 0.1, b.top() + w * 0.3, w * 0.55, w * 0.4);
  p.drawRoundedRect(body, w * 0.06, w * 0.06);
  QPolygonF lens;
  lens << QPointF(body.right(), body.center().y()) << QPointF(b.left() + w * 0.9, b.top() + w * 0.3)
       << QPointF(b.left() + w * 0.9, b.top() + w * 0.7);
  p.drawPolygon(lens);
}

// Leaves its last pen and brush set on the painter, so a caller that paints on afterwards has to
// set its own or wrap the call in save and restore.
void draw(QPainter& p, RowIcon icon, const QRectF& b, const QColor& c) {
  const qreal w = b.width();
  // A twelfth of the box, but at least 1.5 so that small icons stay visible: 2 for a 24 px box,
  // 1.5 for one of 14.
  QPen pen(c, qMax(1.5, w / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QRectF inner = b.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12);
  // There is no default: a value added to RowIcon without a case here draws nothing, and compilers
  // can warn about it.
  switch (icon) {
    case RowIcon::copy:
      p.drawRoundedRect(QRectF(inner.left() + w * 0.22, inner.top(), w * 0.5, w * 0.58), 2, 2);
      p.drawRoundedRect(QRectF(inner.left(), inner.top() + w * 0.2, w * 0.5, w * 0.56), 2, 2);
      break;
    case RowIcon::playCircle:
    case RowIcon::stopCircle:
      p.drawEllipse(inner);
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      if (icon == RowIcon::stopCircle) {
        p.drawRect(QRectF(b.center().x() - w * 0.14, b.center().y() - w * 0.14, w * 0.28, w * 0.28));
      } else {
        // The inset is smaller on the right, so the picture's box sits 0.025 of the width right of
        // the circle's centre.
        video_grid::drawIcon(p, video_grid::Icon::play, b.adjusted(w * 0.25, w * 0.25, -w * 0.2, -w * 0.25), c);
      }
      break;
    case RowIcon::play:
      video_grid::drawIcon(p, video_grid::Icon::play, b, c);
      break;
    case RowIcon::stop:
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawRoundedRect(b.adjusted(w * 0.25, w * 0.25, -w * 0.25, -w * 0.25), 1.5, 1.5);
      break;
    case RowIcon::speakerOn:
      video_grid::drawIcon(p, video_grid::Icon::volumeUp, b, c);
      break;
    case RowIcon::speakerOff:
      video_grid::drawIcon(p, video_grid::Icon::volumeOff, b, c);
      break;
    case RowIcon::microphone:
      video_grid::drawIcon(p, video_grid::Icon::microphone, b, c);
      break;
    case RowIcon::microphoneOff:
      video_grid::drawIcon(p, video_grid::Icon::microphoneOff, b, c);
      break;
    case RowIcon::hd:
      video_grid::drawIcon(p, video_grid::Icon::hd, b, c);
      break;
    case RowIcon::checkCircle: {
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawEllipse(inner);
      // The tick is white whatever colour is asked for, as the disc beneath it is already filled
      // with that colour.
      QPen tick(Qt::white, qMax(1.5, w / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(tick);
      p.setBrush(Qt::NoBrush);
      QPainterPath path;
      path.moveTo(b.left() + w * 0.3, b.top() + w * 0.52);
      path.lineTo(b.left() + w * 0.45, b.top() + w * 0.66);
      path.lineTo(b.left() + w * 0.7, b.top() + w * 0.38);
      p.drawPath(path);
      break;
    }
    case RowIcon::picture: {
      p.drawRoundedRect(inner, 2, 2);
      QPainterPath hills;
      hills.moveTo(inner.left(), inner.bottom() - w * 0.08);
      hills.lineTo(inner.left() + w * 0.28, inner.top() + w * 0.4);
      hills.lineTo(inner.left() + w * 0.46, inner.bottom() - w * 0.22);
      hills.lineTo(inner.left() + w * 0.58, inner.top() + w * 0.5);
      hills.lineTo(inner.right(), inner.bottom() - w * 0.08);
      p.drawPath(hills);
      p.drawEllipse(QPointF(inner.right() - w * 0.2, inner.top() + w * 0.2), w * 0.06, w * 0.06);
      break;
    }
    case RowIcon::moreVertical:
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      // In a 20 px box the dots are centred at y 4.4, 10 and 15.6 with a radius of 1.8.
      for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(b.center().x(), b.center().y() + i * w * 0.28), w * 0.09, w * 0.09);
      break;
    case RowIcon::arrowDropDown:
    case RowIcon::arrowDropUp:
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      triangle(p, b, icon == RowIcon::arrowDropUp);
      break;
    case RowIcon::dragHandle:
      // The step of 2 skips the middle, which gives two lines, at y 7.6 and 12.4 in a 20 px box.
      for (int i = -1; i <= 1; i += 2) {
        const qreal y = b.center().y() + i * w * 0.12;
        p.drawLine(QPointF(inner.left() + w * 0.05, y), QPointF(inner.right() - w * 0.05, y));
      }
      break;
    case RowIcon::videoCamera:
    case RowIcon::videoCameraOff:
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      camera(p, b);
      if (icon == RowIcon::videoCameraOff) {
        // The filled camera was painted without a pen; the slash is a line and would not show
        // unless the pen is set again.
        p.setPen(pen);
        p.drawLine(QPointF(inner.left(), inner.top()), QPointF(inner.right(), inner.bottom()));
      }
      break;
    case RowIcon::hourglass: {
      QPolygonF glass;
      // The outline passes the centre twice, between the right corners and again between the left
      // ones, so the polygon forms two triangles that meet at their tips.
      glass << inner.topLeft() + QPointF(w * 0.12, 0) << inner.topRight() - QPointF(w * 0.12, 0)
            << QPointF(b.center().x(), b.center().y()) << inner.bottomRight() - QPointF(w * 0.12, 0)
            << inner.bottomLeft() + QPointF(w * 0.12, 0) << QPointF(b.center().x(), b.center().y());
      p.setBrush(c);
      p.drawPolygon(glass);
      break;
    }
    case RowIcon::save: {
      p.drawRoundedRect(inner, 2, 2);
      p.drawRect(QRectF(inner.left() + w * 0.18, inner.top(), w * 0.4, w * 0.22));
      // The brush is set only now, so the two boxes above stay outlines and the dot alone is
      // filled.
      p.setBrush(c);
      p.drawEllipse(QPointF(b.center().x(), inner.bottom() - w * 0.2), w * 0.09, w * 0.09);
      break;
    }
    case RowIcon::keyboard: {
      const QRectF k(inner.left(), b.top() + w * 0.25, inner.width(), w * 0.5);
      p.drawRoundedRect(k, 2, 2);
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
          p.drawRect(QRectF(k.left() + w * (0.08 + col * 0.16), k.top() + w * (0.08 + row * 0.14), w * 0.08, w * 0.07));
      break;
    }
    case RowIcon::settings: {
      p.drawEllipse(b.center(), w * 0.14, w * 0.14);
      for (int i = 0; i < 8; ++i) {
        // Each tooth starts from the restored transform; otherwise the moves to the centre would
        // add up and push the later teeth out of the box.
        p.save();
        p.translate(b.center());
        p.rotate(i * 45);
        // The tooth starts at 0.24 of the width, just inside the ring of radius 0.26 drawn below,
        // so no gap shows between them.
        p.drawLine(QPointF(0, -w * 0.24), QPointF(0, -w * 0.36));
        p.restore();
      }
      p.drawEllipse(b.center(), w * 0.26, w * 0.26);
      break;
    }
    case RowIcon::cameraControl: {
      p.drawEllipse(inner);
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(b.center());
        p.rotate(i * 90);
        QPolygonF arrow;
        // The tip lies further from the centre than the base, so after the quarter turns the four
        // arrows point outwards.
        arrow << QPointF(-w * 0.08, -w * 0.2) << QPointF(w * 0.08, -w * 0.2) << QPointF(0, -w * 0.32);
        p.drawPolygon(arrow);
        p.restore();
      }
      p.drawEllipse(b.center(), w * 0.07, w * 0.07);
      break;
    }
    case RowIcon::chevronRight:
      chevron(p, b, -90);
      break;
    case RowIcon::expandMore:
      chevron(p, b, 0);
      break;
    case RowIcon::expandLess:
      chevron(p, b, 180);
      break;
  }
}

}  // namespace row_icons

QPixmap rowIconPixmap(RowIcon icon, const QColor& colour, int side, qreal devicePixelRatio) {
  // The pixmap is allocated in device pixels but painted in logical ones: side 20 at ratio 2 gives
  // 40 x 40 pixels and a 20 x 20 box. The ratio must be set before the painter opens, and the fill
  // is needed because a new pixmap has undefined content.
  QPixmap pixmap(QSize(side, side) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  row_icons::draw(painter, icon, QRectF(0, 0, side, side), colour);
  return pixmap;
}

QIcon rowIcon(RowIcon icon, const QColor& colour, int side) {
  QIcon result;
  result.addPixmap(rowIconPixmap(icon, colour, side, 1.0));
  result.addPixmap(rowIconPixmap(icon, colour, side, 2.0));
  return result;
}

}  // namespace pages
