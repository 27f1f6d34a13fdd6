/*
 * Draws the extension window's own glyphs with QPainter calls in the coordinates of a 24 × 24
 * grid. Both entry points end in the same drawing routine: one returns a finished pixmap, the
 * other a painter that makes the pixmap when it is called, with the colour and ratio of that call.
 */
#include "live_extension/page/extension_toolbar_icons.h"

#include <QPainter>

#include "widgets/controls/icon_canvas.h"

namespace live_extension {
namespace {

using widgets::iconTriangle;

void draw(QPainter& p, ExtensionIcon icon) {
  // Fills take the pen's colour, so the solid parts match the strokes.
  const QColor colour = p.pen().color();
  switch (icon) {
    case ExtensionIcon::arrowDropDown:
      p.fillPath(iconTriangle(QPointF(7, 10), QPointF(17, 10), QPointF(12, 15)), colour);
      break;
    case ExtensionIcon::sync:
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: the
      // arcs cover 30 to 180 and 210 to 360 degrees, and the arrowheads sit near the two gaps.
      p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 150 * 16);
      p.drawArc(QRectF(5, 5, 14, 14), 210 * 16, 150 * 16);
      p.fillPath(iconTriangle(QPointF(17, 2.5), QPointF(19.5, 8.5), QPointF(13.5, 8)), colour);
      p.fillPath(iconTriangle(QPointF(7, 21.5), QPointF(4.5, 15.5), QPointF(10.5, 16)), colour);
      break;
    case ExtensionIcon::memory:
      p.drawRect(QRectF(6, 6, 12, 12));
      p.fillRect(QRectF(9, 9, 6, 6), colour);
      // Each offset draws one pin per side, twelve in all, ending at the edges of the box.
      for (const qreal at : {9.0, 12.0, 15.0}) {
        p.drawLine(QPointF(at, 2.5), QPointF(at, 6));
        p.drawLine(QPointF(at, 18), QPointF(at, 21.5));
        p.drawLine(QPointF(2.5, at), QPointF(6, at));
        p.drawLine(QPointF(18, at), QPointF(21.5, at));
      }
      break;
    case ExtensionIcon::sharedSurface:
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
      p.fillRect(QRectF(7, 9, 10, 6), colour);
      break;
    case ExtensionIcon::copyAll:
      p.drawRoundedRect(QRectF(8, 3, 12, 14), 1.5, 1.5);
      // Only the left and bottom edges of the rear sheet are drawn, as the front one hides the
      // rest.
      p.drawPolyline(QPolygonF({QPointF(5, 7), QPointF(5, 21), QPointF(16, 21)}));
      break;
  }
}

}  // namespace

QPixmap extensionIcon(ExtensionIcon icon, const QColor& colour, int side, qreal devicePixelRatio) {
  return widgets::drawnIcon(colour, side, devicePixelRatio, [icon](QPainter& painter) { draw(painter, icon); });
}

widgets::ToolbarIconButton::IconPainter extensionIconPainter(ExtensionIcon icon) {
  return [icon](const QColor& colour, int side, qreal ratio) { return extensionIcon(icon, colour, side, ratio); };
}

}  // namespace live_extension
