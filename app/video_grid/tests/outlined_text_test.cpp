/*
 * Draws outlined text by two routes, through a kept picture and directly, and requires nearly
 * equal pixels. The store of pictures is then tested on its own with a small byte limit, so that
 * its keys, its eviction and its refusal of oversized texts can be seen. The last test compares
 * the size hint of a widget whose font changed late with that of a fresh one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "video_grid/outlined_text.h"
#include "video_grid/outlined_text_pictures.h"

namespace video_grid {
namespace outlined_text_test {

// The pixel size grows with the ratio while painter coordinates stay logical: at ratio 2 the image
// has 320 by 80 pixels but is still drawn on as 160 by 40. The opaque coloured ground makes
// differences in blended edges visible.
QImage blank(qreal ratio) {
  QImage image(QSize(160, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(QColor(40, 90, 60));
  return image;
}

// The largest difference of any channel of any pixel.
int difference(const QImage& a, const QImage& b) {
  // Images of different size count as 255, the largest possible difference, and the loop is
  // skipped, so b is not read outside its bounds.
  int most = a.size() == b.size() ? 0 : 255;
  for (int y = 0; most < 255 && y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      // Channels are compared one by one and not summed, so the result can be held against a
      // rounding tolerance per channel.
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return most;
}

TEST(OutlinedTextTest, TheKeptPictureDrawsWhatPaintingTheOutlineDirectlyDraws) {
  for (qreal ratio : {1.0, 2.0}) {
    for (const QString& text : {QStringLiteral("Front door"), QStringLiteral("REC  00:01:05"), QStringLiteral("门口 gy")}) {
      QImage cached = blank(ratio);
      QImage direct = blank(ratio);
      {
        // The inner block ends the painter before the image is read for the comparison.
        QPainter painter(&cached);
        drawOutlinedText(painter, QPoint(7, 5), text, 17, true, QColor(0xFF, 0x98, 0x00));
      }
      {
        QPainter painter(&direct);
        paintOutlinedText(painter, QPoint(7, 5), text, outlinedTextFont(painter.font(), 17, true),
                          QColor(0xFF, 0x98, 0x00));
      }
      // Composing shadow, outline and fill once into the picture rounds a little differently.
      EXPECT_LE(difference(cached, direct), 4) << text.toStdString() << " at ratio " << ratio;
      // Two blank images would also pass the comparison above; this makes sure that something was
      // drawn.
      EXPECT_NE(cached, blank(ratio));
    }
  }
}

TEST(OutlinedTextTest, APictureIsKeptPerTextFontColourAndRatioWithinItsBytes) {
  OutlinedTextPictures pictures(64 * 1024);
  QFont font;
  font.setPixelSize(16);
  const auto* first = pictures.picture(QStringLiteral("Hall"), font, Qt::white, 1.0);
  ASSERT_NE(first, nullptr);
  // Qt gives the same cache key to pixmaps that share their contents, so an equal key later means
  // that the picture was not rendered again.
  const qint64 key = first->pixmap.cacheKey();
  EXPECT_EQ(pictures.picture(QStringLiteral("Hall"), font, Qt::white, 1.0)->pixmap.cacheKey(), key) << "kept";
  QFont bigger = font;
  bigger.setPixelSize(20);
  QFont bold = font;
  bold.setBold(true);
  // Each row changes one part of the first request. The five requests are made before the loop
  // starts, so the limit must leave room for these pictures together, as their pointers are read
  // afterwards.
  for (const auto& [what, picture] : std::vector<std::pair<const char*, const OutlinedTextPictures::Picture*>>{
           {"text", pictures.picture(QStringLiteral("Hall 2"), font, Qt::white, 1.0)},
           {"size", pictures.picture(QStringLiteral("Hall"), bigger, Qt::white, 1.0)},
           {"weight", pictures.picture(QStringLiteral("Hall"), bold, Qt::white, 1.0)},
           {"colour", pictures.picture(QStringLiteral("Hall"), font, Qt::cyan, 1.0)},
           {"ratio", pictures.picture(QStringLiteral("Hall"), font, Qt::white, 2.0)}}) {
    ASSERT_NE(picture, nullptr) << what;
    EXPECT_NE(picture->pixmap.cacheKey(), key) << what;
  }
  const auto* sharp = pictures.picture(QStringLiteral("Hall"), font, Qt::white, 2.0);
  EXPECT_EQ(sharp->pixmap.devicePixelRatio(), 2.0);
  EXPECT_EQ(sharp->pixmap.width(), 2 * first->pixmap.width());

  // Two hundred different texts compete for 65536 bytes. Making room must not empty the store
  // either, hence the check of the count.
  for (int i = 0; i < 200; ++i) (void)pictures.picture(QString::number(i), font, Qt::white, 1.0);
  EXPECT_LE(pictures.bytes(), 64 * 1024);
  EXPECT_GT(pictures.count(), 0);
  // Even at 10 device pixels per letter, one row of this text would take 2000 * 10 * 4 = 80000
  // bytes, more than the whole limit.
  EXPECT_EQ(pictures.picture(QString(2000, QLatin1Char('W')), font, Qt::white, 2.0), nullptr)
      << "too large to keep: drawn directly";
}

TEST(OutlinedTextTest, AWidgetsSizeFollowsItsFont) {
  OutlinedText text(QStringLiteral("Front door"), 16, Qt::white);
  // Asking for the size before the font changes would expose a size that is remembered and not
  // renewed; the fresh widget is not asked until its font is set.
  const QSize before = text.sizeHint();
  QFont spaced = text.QWidget::font();
  // Five extra pixels per letter widen the ten characters by about 50 pixels, with family and
  // pixel size left alone.
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 5);
  text.setFont(spaced);
  OutlinedText fresh(QStringLiteral("Front door"), 16, Qt::white);
  fresh.setFont(spaced);
  EXPECT_GT(text.sizeHint().width(), before.width());
  EXPECT_EQ(text.sizeHint(), fresh.sizeHint());
}

}  // namespace outlined_text_test
}  // namespace video_grid
