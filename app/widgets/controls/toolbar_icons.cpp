/*
 * Draws icons as vector shapes into transparent pixmaps of the requested size and pixel ratio. For
 * the toolbar glyphs, drawnIcon prepares a painter scaled to the design grid, with a round pen in
 * the icon's colour and no brush, and draw picks the shapes for the icon. The shape helpers rely
 * on that setup and read the colour back from the pen. Layout pictures skip the grid and work in
 * the pixmap's logical units, from the layout table.
 */
#include "widgets/controls/toolbar_icons.h"

#include "widgets/controls/icon_canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <tuple>

#include "layout_geometry/layout_geometry.h"

namespace widgets {
namespace toolbar_icons {

// Icons are drawn on a 24 × 24 design grid and scaled.
constexpr qreal kGrid = 24.0;

QPainterPath triangle(QPointF a, QPointF b, QPointF c) { return iconTriangle(a, b, c); }

// The display shape shared by the sharing, queue and monitor icons, with its foot line. The filled
// form takes the pen's colour, since the painter has no brush.
void screen(QPainter& p, bool filled) {
  const QRectF frame(3, 4, 18, 13);
  if (filled) {
    p.fillRect(frame, p.pen().color());
  } else {
    p.drawRoundedRect(frame, 1.5, 1.5);
  }
  p.drawLine(QPointF(8, 20.5), QPointF(16, 20.5));
}

void tag(QPainter& p, bool filled) {
  QPainterPath path(QPointF(3, 4));
  path.lineTo(12, 4);
  path.lineTo(21, 13);
  path.lineTo(13, 21);
  path.lineTo(3, 11);
  path.closeSubpath();
  // The hole of the tag: it lies inside the outline, so the odd-even rule leaves it unpainted when
  // the path is filled.
  path.addEllipse(QPointF(7.5, 8.5), 1.5, 1.5);
  if (filled) {
    path.setFillRule(Qt::OddEvenFill);
    p.fillPath(path, p.pen().color());
  } else {
    p.drawPath(path);
  }
}

// Filled, the T is two overlapping bars; outlined, it must be one path, or the edges of the bars
// would cross inside the letter.
void title(QPainter& p, bool filled) {
  if (filled) {
    p.fillRect(QRectF(4, 3, 16, 4), p.pen().color());
    p.fillRect(QRectF(10, 3, 4, 18), p.pen().color());
  } else {
    QPainterPath path(QPointF(4, 3));
    path.lineTo(20, 3);
    path.lineTo(20, 7);
    path.lineTo(14, 7);
    path.lineTo(14, 21);
    path.lineTo(10, 21);
    path.lineTo(10, 7);
    path.lineTo(4, 7);
    path.closeSubpath();
    p.drawPath(path);
  }
}

void layersStack(QPainter& p, bool crossed) {
  // Adding two paths gives their union, so the shared edge at y 9 vanishes and the top sheet is a
  // single diamond.
  p.drawPath(triangle(QPointF(12, 3), QPointF(21, 9), QPointF(3, 9)) + triangle(QPointF(3, 9), QPointF(21, 9), QPointF(12, 15)));
  // Left open: only the front edges of the lower sheet show beneath the top one.
  QPainterPath lower(QPointF(3, 14));
  lower.lineTo(12, 20);
  lower.lineTo(21, 14);
  p.drawPath(lower);
  if (crossed) p.drawLine(QPointF(3, 3), QPointF(21, 21));
}

// Expects coordinates of 0 to 24 and the pen that drawnIcon sets. The switch has no default, so a
// new enum value needs its own case here or its icon stays empty.
void draw(QPainter& p, ToolbarIcon icon) {
  const QColor colour = p.pen().color();
  switch (icon) {
    case ToolbarIcon::play:
      p.fillPath(triangle(QPointF(7, 4), QPointF(20, 12), QPointF(7, 20)), colour);
      break;
    case ToolbarIcon::pause:
      p.fillRect(QRectF(6, 4, 4, 16), colour);
      p.fillRect(QRectF(14, 4, 4, 16), colour);
      break;
    case ToolbarIcon::playCircleOutline:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.fillPath(triangle(QPointF(10, 8), QPointF(16, 12), QPointF(10, 16)), colour);
      break;
    case ToolbarIcon::stop:
      p.fillRect(QRectF(6, 6, 12, 12), colour);
      break;
    case ToolbarIcon::tag:
    case ToolbarIcon::tagOutline:
      tag(p, icon == ToolbarIcon::tag);
      break;
    case ToolbarIcon::title:
    case ToolbarIcon::titleOutline:
      title(p, icon == ToolbarIcon::title);
      break;
    case ToolbarIcon::brightnessSettings: {
      p.drawEllipse(QPointF(12, 12), 4, 4);
      for (int ray = 0; ray < 8; ++ray) {
        // Eight rays, 45 degrees apart, from radius 6.5 to 9, clear of the disc of radius 4: ray 0
        // runs from (18.5, 12) to (21, 12).
        const qreal angle = ray * M_PI / 4;
        p.drawLine(QPointF(12 + 6.5 * std::cos(angle), 12 + 6.5 * std::sin(angle)),
                   QPointF(12 + 9 * std::cos(angle), 12 + 9 * std::sin(angle)));
      }
      break;
    }
    case ToolbarIcon::helpOutline: {
      p.drawEllipse(QPointF(12, 12), 9, 9);
      QPainterPath hook;
      // Starts the path on the arc itself; arcTo alone would first draw a line from the origin.
      hook.arcMoveTo(QRectF(9, 6.5, 6, 6), 160);
      // A negative sweep runs clockwise: from 160 degrees at the left, over the top, to -70 at the
      // lower right, where the stem begins.
      hook.arcTo(QRectF(9, 6.5, 6, 6), 160, -230);
      hook.lineTo(12, 14);
      p.drawPath(hook);
      p.fillRect(QRectF(11, 16, 2, 2), colour);
      break;
    }
    case ToolbarIcon::screenShare:
    case ToolbarIcon::screenShareOutline: {
      screen(p, icon == ToolbarIcon::screenShare);
      p.save();
      // On the filled screen an arrow in the same colour would not show, so it is erased from the
      // pixmap instead, leaving the background visible through it. The save and restore around it
      // end this mode with the arrow.
      if (icon == ToolbarIcon::screenShare) p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.drawLine(QPointF(8.5, 13.5), QPointF(15, 8));
      p.drawLine(QPointF(15, 8), QPointF(11, 8));
      p.drawLine(QPointF(15, 8), QPointF(15, 12));
      p.restore();
      break;
    }
    case ToolbarIcon::castConnected:
      p.drawRoundedRect(QRectF(3, 4, 18, 15), 1.5, 1.5);
      p.fillRect(QRectF(6, 7, 12, 9), colour);
      break;
    case ToolbarIcon::layers:
    case ToolbarIcon::layersClear:
      layersStack(p, icon == ToolbarIcon::layersClear);
      break;
    case ToolbarIcon::addToQueue:
      screen(p, false);
      p.drawLine(QPointF(12, 7.5), QPointF(12, 13.5));
      p.drawLine(QPointF(9, 10.5), QPointF(15, 10.5));
      break;
    case ToolbarIcon::monitor:
      screen(p, false);
      break;
    case ToolbarIcon::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case ToolbarIcon::fullscreen:
      // dx and dy point from each corner into the icon: (20, 4) with -1, 1 draws arms to (15, 4)
      // and (20, 9).
      for (const auto& [corner, dx, dy] : {std::tuple{QPointF(4, 4), 1, 1}, std::tuple{QPointF(20, 4), -1, 1},
                                          std::tuple{QPointF(4, 20), 1, -1}, std::tuple{QPointF(20, 20), -1, -1}}) {
        p.drawLine(corner, corner + QPointF(5 * dx, 0));
        p.drawLine(corner, corner + QPointF(0, 5 * dy));
      }
      break;
    case ToolbarIcon::saveOutline: {
      QPainterPath body(QPointF(4, 4));
      body.lineTo(17, 4);
      body.lineTo(20, 7);
      body.lineTo(20, 20);
      body.lineTo(4, 20);
      body.closeSubpath();
      p.drawPath(body);
      p.drawRect(QRectF(7, 4, 9, 5));
      p.drawEllipse(QPointF(12, 14.5), 2.5, 2.5);
      break;
    }
    case ToolbarIcon::chevronLeft:
      p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
      break;
    case ToolbarIcon::chevronRight:
      p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
      break;
  }
}

// A side of 20 at ratio 1.5 makes 30 x 30 pixels that painters still address as 20 x 20.
QPixmap canvas(int side, qreal ratio) {
  QPixmap pixmap(QSize(side, side) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap's content is undefined, so it must be cleared before anything is drawn over it.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace toolbar_icons

using namespace toolbar_icons;

QPainterPath iconTriangle(QPointF a, QPointF b, QPointF c) {
  QPainterPath path(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  return path;
}

// The painter is handed to paint ready for use; paint must be callable, as an empty function would
// throw here.
QPixmap drawnIcon(const QColor& colour, int side, qreal devicePixelRatio, const std::function<void(QPainter&)>& paint) {
  QPixmap pixmap = canvas(side, devicePixelRatio);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The scale applies to the pen too: at side 20 the width of 2 becomes about 1.67, so strokes
  // keep their proportion to the shape.
  painter.scale(side / kGrid, side / kGrid);
  painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  paint(painter);
  return pixmap;
}

QPixmap toolbarIcon(ToolbarIcon icon, const QColor& colour, int side, qreal devicePixelRatio) {
  return drawnIcon(colour, side, devicePixelRatio, [icon](QPainter& painter) { draw(painter, icon); });
}

// Pen widths here are in logical pixels and do not grow with the side, unlike those of the glyphs.
QPixmap layoutIcon(player_binding::LayoutMode layout, const QColor& colour, int side, qreal devicePixelRatio) {
  QPixmap pixmap = canvas(side, devicePixelRatio);
  const auto& table = layout_geometry::kLayouts.at(static_cast<size_t>(player_binding::indexOf(layout)));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Keeps the outer strokes inside the pixmap: half of the 1.4 pen reaches 0.7 beyond a cell's
  // edge.
  const qreal inset = 1.0;
  // For side 20 and a grid of 4 a unit is 4.5, so a cell at column 1 spanning 2 columns starts at
  // 5.5 and is 9 wide.
  const qreal unit = (side - 2 * inset) / table.grid;
  // Dense grids get hairlines so their cells stay apart at toolbar sizes.
  painter.setPen(QPen(colour, table.grid <= 4 ? 1.4 : 0.7));
  // Only the first table.cells spans are read.
  for (int k = 0; k < table.cells; ++k) {
    const auto& span = table.spans[static_cast<size_t>(k)];
    painter.drawRect(QRectF(inset + span.column * unit, inset + span.row * unit, span.columns * unit, span.rows * unit));
  }
  return pixmap;
}

}  // namespace widgets
