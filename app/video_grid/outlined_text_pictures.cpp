/*
 * Keeps outlined text as pixmaps in a byte-bounded cache. A lookup builds a key, returns the kept
 * picture on a hit, and on a miss measures the path, paints it into a transparent pixmap and
 * stores that.
 */
#include "video_grid/outlined_text_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "video_grid/outlined_text.h"

namespace video_grid {
namespace outlined_text_pictures {

// Beyond the text's outline: the stroke's half width, the shadow's offset and the
// antialiased edge.
constexpr int kMargin = 3;

QString keyOf(const QString& text, const QFont& font, const QColor& color, qreal ratio) {
  // The text goes last, so a separator character inside it cannot be taken for the end of an
  // earlier field.
  return font.key() + QLatin1Char('\x1f') + QString::number(color.rgba64(), 16) + QLatin1Char('\x1f') +
         QString::number(ratio, 'g', 17) + QLatin1Char('\x1f') + text;
}

}  // namespace outlined_text_pictures

using namespace outlined_text_pictures;

OutlinedTextPictures::OutlinedTextPictures(qsizetype maxBytes) : pictures_(maxBytes) {}

OutlinedTextPictures& OutlinedTextPictures::shared() {
  static OutlinedTextPictures pictures;
  return pictures;
}

const OutlinedTextPictures::Picture* OutlinedTextPictures::picture(const QString& text, const QFont& font,
                                                                   const QColor& color, qreal ratio) {
  const QString key = keyOf(text, font, color, ratio);
  if (Picture* found = pictures_.object(key)) return found;
  // The text's outline from a top left at 0,0, as the painting places it.
  const QPainterPath path = outlinedTextPath(QPoint(0, 0), text, font);
  // The shadow is the same path moved by (1, 1), so both places are covered.
  const QRectF outline = path.boundingRect().united(path.boundingRect().translated(1, 1));
  // Rounds outwards: a left edge at 1.4 gives 1 - 3 = -2, and a right edge at 50.2 gives 51 + 3 =
  // 54, so the width is 56.
  const QPoint origin(static_cast<int>(std::floor(outline.left())) - kMargin,
                      static_cast<int>(std::floor(outline.top())) - kMargin);
  const QSize size(static_cast<int>(std::ceil(outline.right())) + kMargin - origin.x(),
                   static_cast<int>(std::ceil(outline.bottom())) + kMargin - origin.y());
  // Four bytes a pixel, with the squared ratio rounded up: at 1.5 it is 2.25, counted as 3.
  const qsizetype bytes = qsizetype{size.width()} * size.height() * 4 * static_cast<qsizetype>(std::ceil(ratio * ratio));
  // QCache deletes an object that costs more than its limit at once, so this check keeps the
  // pointer returned below valid.
  if (size.isEmpty() || bytes > pictures_.maxCost()) return nullptr;
  auto picture = std::make_unique<Picture>();
  picture->origin = origin;
  picture->pixmap = QPixmap(size * ratio);
  picture->pixmap.setDevicePixelRatio(ratio);
  picture->pixmap.fill(Qt::transparent);
  {
    QPainter painter(&picture->pixmap);
    painter.translate(-origin);
    paintOutlinedPath(painter, path, color);
  }
  Picture* kept = picture.get();
  // The cache owns the picture from here, and a later insert may evict it: callers use the pointer
  // at once and don't store it.
  pictures_.insert(key, picture.release(), bytes);
  return kept;
}

}  // namespace video_grid
