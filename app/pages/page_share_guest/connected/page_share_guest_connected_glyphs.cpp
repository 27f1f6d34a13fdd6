/*
 * Turns a glyph name into an icon by stroking shapes in a 24 x 24 coordinate space.
 * connectedGlyphIcon is the entry point: it passes a painting callback to the dialogs' icon helper
 * along with the colour, side and stroke width. For most glyphs the callback runs draw, which
 * picks the shapes, with corners and speaker shared between the paired glyphs. The crossed-out
 * camera bypasses draw because it is composed from an existing icon.
 */
#include "pages/page_share_guest/connected/page_share_guest_connected_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <utility>

#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {
namespace {

// Mirroring about the middle of the grid lets one L serve four corners: for sx = -1 the origin
// moves to x = 24 and x runs backwards, so (4, 9) lands on (20, 9).
void corners(QPainter& p, bool inward) {
  // The top left L, mirrored to the other three corners: its bend at the box's corner
  // for full screen, drawn into the box to leave it.
  const QPointF outward[] = {{4, 9}, {4, 4}, {9, 4}};
  const QPointF into[] = {{9, 4}, {9, 9}, {4, 9}};
  for (const auto& [sx, sy] : {std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{-1, -1}}) {
    p.save();
    p.translate(sx < 0 ? 24 : 0, sy < 0 ? 24 : 0);
    p.scale(sx, sy);
    p.drawPolyline(inward ? into : outward, 3);
    p.restore();
  }
}

void speaker(QPainter& p) {
  QPainterPath path(QPointF(3, 9));
  path.lineTo(7, 9);
  path.lineTo(12, 4.5);
  path.lineTo(12, 19.5);
  path.lineTo(7, 15);
  path.lineTo(3, 15);
  path.closeSubpath();
  p.drawPath(path);
}

void draw(QPainter& p, ConnectedGlyph glyph) {
  switch (glyph) {
    case ConnectedGlyph::fullscreen:
      corners(p, false);
      break;
    case ConnectedGlyph::fullscreenExit:
      corners(p, true);
      break;
    case ConnectedGlyph::volume:
      speaker(p);
      // Qt counts arc angles in sixteenths of a degree from three o'clock, so each wave runs from
      // 60 degrees below the horizontal to 60 above and bulges to the right.
      p.drawArc(QRectF(9, 8, 8, 8), -60 * 16, 120 * 16);
      p.drawArc(QRectF(8, 4.5, 13, 15), -60 * 16, 120 * 16);
      break;
    case ConnectedGlyph::volumeOff:
      speaker(p);
      p.drawLine(QPointF(15, 9.5), QPointF(20, 14.5));
      p.drawLine(QPointF(20, 9.5), QPointF(15, 14.5));
      break;
    case ConnectedGlyph::warning: {
      QPainterPath path(QPointF(12, 3.5));
      path.lineTo(21.5, 20);
      path.lineTo(2.5, 20);
      path.closeSubpath();
      p.drawPath(path);
      p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
      p.drawPoint(QPointF(12, 17));
      break;
    }
    case ConnectedGlyph::heartMonitor: {
      QPainterPath heart(QPointF(12, 20));
      heart.cubicTo(3, 14, 2, 9, 4.5, 6);
      heart.cubicTo(7, 3.5, 10.5, 4.5, 12, 7);
      heart.cubicTo(13.5, 4.5, 17, 3.5, 19.5, 6);
      heart.cubicTo(22, 9, 21, 14, 12, 20);
      p.drawPath(heart);
      const QPointF pulse[] = {{5, 12}, {9, 12}, {10.5, 9}, {13, 15}, {14.5, 12}, {19, 12}};
      p.drawPolyline(pulse, 6);
      break;
    }
    case ConnectedGlyph::cameraOff:
      break;  // the dialogs' camera with a stroke across (connectedGlyphIcon)
  }
}

}  // namespace

QIcon connectedGlyphIcon(ConnectedGlyph glyph, const QColor& colour, int side) {
  if (glyph == ConnectedGlyph::cameraOff) {
    // The camera is fetched at twice the side, then fitted as a whole into the 24 x 24 grid, so
    // the stroke shares its coordinates whatever the side.
    const QPixmap camera = widgets::glyphIcon(widgets::DialogGlyph::camera, colour, side).pixmap(side * 2, side * 2);
    return widgets::drawnGlyphIcon(colour, side, 2.0, [&camera](QPainter& p) {
      p.drawPixmap(QRectF(0, 0, 24, 24), camera, QRectF(camera.rect()));
      p.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
  }
  return widgets::drawnGlyphIcon(colour, side, 2.0, [glyph](QPainter& p) { draw(p, glyph); });
}

}  // namespace pages
