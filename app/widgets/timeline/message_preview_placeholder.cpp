#include "widgets/timeline/message_preview_placeholder.h"

namespace widgets {

void paintMessagePreviewPlaceholder(QPainter& painter, const QRectF& area, bool loading, bool failed) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(area, QColor(48, 48, 48));
  const QPointF centre = area.center();
  if (loading) {
    painter.setPen(QPen(QColor(255, 255, 255, 60), 2));
    const QRectF ring(centre - QPointF(8, 8), QSizeF(16, 16));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor(230, 230, 230), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, 90 * 16, -120 * 16);
  } else {
    const QRectF icon(centre - QPointF(14, 14), QSizeF(28, 28));
    painter.setPen(QPen(QColor(170, 170, 170), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(icon.adjusted(2, 4, -2, -4), 3, 3);
    if (failed) {
      painter.drawLine(icon.topLeft() + QPointF(4, 24), icon.topLeft() + QPointF(24, 4));  // the crack
    } else {
      painter.drawEllipse(QRectF(icon.topLeft() + QPointF(7, 8), QSizeF(4, 4)));  // the sun
      painter.drawPolyline(QPolygonF({icon.topLeft() + QPointF(5, 21), icon.topLeft() + QPointF(12, 14),
                                      icon.topLeft() + QPointF(17, 19), icon.topLeft() + QPointF(23, 13)}));
    }
  }
  painter.restore();
}

MessagePreviewPlaceholder::MessagePreviewPlaceholder(bool loading, bool failed, QWidget* parent)
    : QWidget(parent), loading_(loading), failed_(failed) {
  setObjectName(failed ? QStringLiteral("messagePreviewBroken") : QStringLiteral("messagePreviewPlaceholder"));
}

void MessagePreviewPlaceholder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintMessagePreviewPlaceholder(painter, QRectF(rect()), loading_, failed_);
}

QWidget* _buildMessagePreviewPlaceholder(bool loading, bool failed) {
  return new MessagePreviewPlaceholder(loading, failed);
}

}  // namespace widgets
