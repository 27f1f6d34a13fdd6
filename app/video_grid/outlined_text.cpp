#include "video_grid/outlined_text.h"

#include <QPainter>
#include <QPainterPath>

namespace video_grid {
namespace {

QFont textFont(const QFont& base, int pixelSize, bool bold) {
  QFont font = base;
  font.setPixelSize(std::max(1, pixelSize));
  font.setBold(bold);
  return font;
}

}  // namespace

void drawOutlinedText(QPainter& painter, QPoint topLeft, const QString& text, int pixelSize, bool bold,
                      const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont font = textFont(painter.font(), pixelSize, bold);
  const QFontMetrics metrics(font);
  QPainterPath path;
  path.addText(QPointF(topLeft) + QPointF(1, metrics.ascent() + 1), font, text);
  painter.translate(1, 1);
  painter.fillPath(path, QColor(0, 0, 0, 110));  // shadow
  painter.translate(-1, -1);
  painter.strokePath(path, QPen(QColor(0, 0, 0, 200), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(path, color);
  painter.restore();
}

OutlinedText::OutlinedText(QString text, int pixelSize, QColor color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), pixelSize_(pixelSize), color_(color) {}

QFont OutlinedText::font() const { return textFont(QWidget::font(), pixelSize_, true); }

QSize OutlinedText::sizeHint() const {
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(text_) + 4, metrics.height() + 4);
}

void OutlinedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(QWidget::font());
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(text_) + 4;
  // Centred when it fits; otherwise the marquee scrolls it from the left.
  const int x = textWidth < width() ? (width() - textWidth) / 2 : 0;
  drawOutlinedText(painter, QPoint(x, (height() - metrics.height()) / 2 - 1), text_, pixelSize_, true, color_);
}

}  // namespace video_grid
