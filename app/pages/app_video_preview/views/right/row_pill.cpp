/*
 * Fills a rounded box in one colour, either on a given painter or as a widget that repaints itself
 * at its current size.
 */
#include "pages/app_video_preview/views/right/row_pill.h"

#include <QPainter>
#include <algorithm>

namespace pages {

void paintPill(QPainter& painter, const QRectF& box, qreal radius, const QColor& colour) {
  // A 40 x 18 box with radius 99 gets corners of 9; with radius 4 it keeps 4.
  const qreal corner = std::min({radius, box.width() / 2, box.height() / 2});
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(box, corner, corner);
  painter.restore();
}

RowPill::RowPill(const QColor& colour, qreal radius, QWidget* parent)
    : QWidget(parent), colour_(colour), radius_(radius) {}

void RowPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPill(painter, rect(), radius_, colour_);
}

}  // namespace pages
