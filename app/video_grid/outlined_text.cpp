/*
 * Builds one line of text as a vector path, paints it in three layers (shadow, dark stroke,
 * coloured fill), and puts that in a widget. drawOutlinedText takes a cached picture when it can
 * and otherwise paints directly. The cache draws its pictures with outlinedTextPath and
 * paintOutlinedPath from here, so a change to either shows on both routes.
 */
#include "video_grid/outlined_text.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "video_grid/outlined_text_pictures.h"

namespace video_grid {
namespace outlined_text {

// A pixmap lines up with what painting directly gives only at whole-pixel offsets.
bool movesByWholePixels(const QTransform& transform) {
  // A shift of (10, 4) passes; a shift of 0.5, a scale or a rotation fails and is painted
  // directly.
  return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
         transform.dy() == std::floor(transform.dy());
}

}  // namespace outlined_text

QFont outlinedTextFont(const QFont& base, int pixelSize, bool bold) {
  QFont font = base;
  // Qt refuses a pixel size of 0 or less, so 1 is the smallest asked for.
  font.setPixelSize(std::max(1, pixelSize));
  font.setBold(bold);
  return font;
}

QPainterPath outlinedTextPath(QPoint topLeft, const QString& text, const QFont& font) {
  QPainterPath path;
  // addText takes the baseline, so the ascent is added to the top; the extra pixel on each axis
  // leaves room for the stroke.
  path.addText(QPointF(topLeft) + QPointF(1, QFontMetrics(font).ascent() + 1), font, text);
  return path;
}

void paintOutlinedPath(QPainter& painter, const QPainterPath& path, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(1, 1);
  painter.fillPath(path, QColor(0, 0, 0, 110));  // shadow
  painter.translate(-1, -1);
  // The pen is centred on the outline, 1.25 to each side. The fill has to come after it, to cover
  // the half that falls inside the letters.
  painter.strokePath(path, QPen(QColor(0, 0, 0, 200), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.fillPath(path, color);
  painter.restore();
}

void paintOutlinedText(QPainter& painter, QPoint topLeft, const QString& text, const QFont& font, const QColor& color) {
  paintOutlinedPath(painter, outlinedTextPath(topLeft, text, font), color);
}

void drawOutlinedText(QPainter& painter, QPoint topLeft, const QString& text, int pixelSize, bool bold,
                      const QColor& color) {
  const QFont font = outlinedTextFont(painter.font(), pixelSize, bold);
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
  if (outlined_text::movesByWholePixels(painter.transform())) {
    // Null means the text is too large to keep, and control falls through to direct painting.
    if (const auto* picture = OutlinedTextPictures::shared().picture(text, font, color, ratio)) {
      painter.drawPixmap(topLeft + picture->origin, picture->pixmap);
      return;
    }
  }
  paintOutlinedText(painter, topLeft, text, font, color);
}

OutlinedText::OutlinedText(QString text, int pixelSize, QColor color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), pixelSize_(pixelSize), color_(color) {}

QFont OutlinedText::font() const { return outlinedTextFont(QWidget::font(), pixelSize_, true); }

QSize OutlinedText::sizeHint() const {
  if (!sizeHint_) {
    const QFontMetrics metrics(font());
    sizeHint_ = QSize(metrics.horizontalAdvance(text_) + 4, metrics.height() + 4);
  }
  return *sizeHint_;
}

void OutlinedText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // Text and pixel size are set only in the constructor, so a font change is what can make the
    // kept size stale.
    sizeHint_.reset();
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

void OutlinedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(QWidget::font());
  const QFontMetrics metrics(font());
  const int textWidth = sizeHint().width();
  // Centred when it fits; otherwise the marquee scrolls it from the left.
  const int x = textWidth < width() ? (width() - textWidth) / 2 : 0;
  // The path sits one pixel below the top left it is given; the -1 cancels that, so the text stays
  // vertically centred.
  drawOutlinedText(painter, QPoint(x, (height() - metrics.height()) / 2 - 1), text_, pixelSize_, true, color_);
}

}  // namespace video_grid
