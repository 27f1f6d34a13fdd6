// How the toolbar glyphs are drawn, for glyph sets beside the shared one: a design grid
// of 24 × 24 scaled to the side, a round 2-unit pen in the colour, no brush.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

class QPainter;

namespace widgets {

QPixmap drawnIcon(const QColor& colour, int side, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw);
QPainterPath iconTriangle(QPointF a, QPointF b, QPointF c);

}  // namespace widgets
