// Outlined text drawn once into a pixmap and kept: the pictures of the last texts drawn,
// keyed by everything their pixels depend on (text, font, size, weight, colour, device
// pixel ratio) and bounded by their bytes.
#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QString>

namespace video_grid {

class OutlinedTextPictures {
 public:
  struct Picture {
    QPixmap pixmap;
    QPoint origin;  // where the pixmap's top left lies from the text's top left
  };

  static constexpr qsizetype kDefaultBytes = 8 * 1024 * 1024;
  explicit OutlinedTextPictures(qsizetype maxBytes = kDefaultBytes);

  // The picture of `text` in `font`, made on first use; null when the text is too large
  // to keep (the caller draws it directly).
  const Picture* picture(const QString& text, const QFont& font, const QColor& color, qreal devicePixelRatio);
  qsizetype bytes() const { return pictures_.totalCost(); }
  qsizetype count() const { return pictures_.count(); }

  // The one shared by the grid's cells.
  static OutlinedTextPictures& shared();

 private:
  QCache<QString, Picture> pictures_;
};

}  // namespace video_grid
