// The packaged device icon font loads as the "device_icons" family and draws both
// glyphs the catalogue's icon numbers name.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "device/support_device/device_icons.h"

namespace device::device_icon_font_test {
namespace {

// Dark pixels of one glyph drawn at 64 px.
int inkOf(const QString& family, uint32_t codePoint) {
  QImage image(80, 80, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(family);
  font.setPixelSize(64);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, QString(QChar(static_cast<char16_t>(codePoint))));
  painter.end();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
  return ink;
}

TEST(DeviceIconFontTest, TheFontHoldsBothGlyphs) {
  QFile file(kDeviceIconFontPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const int id = QFontDatabase::addApplicationFontFromData(bytes);
  ASSERT_GE(id, 0);
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  ASSERT_EQ(families, QStringList{QString::fromLatin1(DeviceIcons::getIconData(0).fontFamily)});

  const QRawFont raw(bytes, 64);
  for (const int64_t icon : {int64_t{0xE800}, int64_t{0xE801}, int64_t{7}}) {
    const uint32_t codePoint = DeviceIcons::getIconData(icon).codePoint;
    EXPECT_TRUE(raw.supportsCharacter(QChar(static_cast<char16_t>(codePoint)))) << icon;
    EXPECT_GT(inkOf(families.front(), codePoint), 300) << icon;
  }
  EXPECT_FALSE(raw.supportsCharacter(QChar('A')));
}

}  // namespace
}  // namespace device::device_icon_font_test
