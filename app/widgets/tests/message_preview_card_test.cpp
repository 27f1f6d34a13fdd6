// The message preview card's place, the picture dialog's sizes, the time and file-name
// texts, and preview pictures read within the pixel caps.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/records/message_model.h"
#include "widgets/timeline/message_preview_card_layout.h"

namespace widgets {
namespace {

// Checks the card's layout and text functions on plain numbers, then the picture readers on files
// written to a temporary folder. The two meet at the end, where a file whose pixel size cannot be
// read gets the dialog's default picture size.
TEST(MessagePreviewCard, PlacesTheCardInsideTheWindow) {
  struct Row {
    const char* what;
    QPointF pointer;
    QSize window;
    QPoint at;
  };
  // The rows follow from x = pointer - 92, held between 8 and the width - 192, and y = pointer -
  // 158, or pointer + 12 if that would be less than 8. So 166 gives 8 and stays above, while 165
  // would give 7 and goes below to 177. The bottom limit is the height - 158: 112 becomes 42 in a
  // window 200 high. Where a limit falls under 8, the 8 wins.
  const Row rows[] = {
      {"above the pointer", {400, 400}, {1280, 800}, {308, 242}},
      {"the left edge", {0, 400}, {1280, 800}, {8, 242}},
      {"the right edge", {1280, 400}, {1280, 800}, {1280 - 192, 242}},
      {"less than 166 from the top: below", {400, 165}, {1280, 800}, {308, 177}},
      {"166 from the top: above", {400, 166}, {1280, 800}, {308, 8}},
      {"a low window, above", {400, 200}, {1280, 300}, {308, 42}},
      {"below, pushed up to the bottom limit", {400, 100}, {1280, 200}, {308, 42}},
      {"a window narrower than 200", {100, 400}, {150, 800}, {8, 242}},
      {"a window lower than the card", {100, 50}, {1280, 100}, {8, 8}},
  };
  for (const Row& row : rows) EXPECT_EQ(messagePreviewCardPosition(row.pointer, row.window), row.at) << row.what;
}

TEST(MessagePreviewCard, SizesThePictureInTheDialog) {
  struct Row {
    std::optional<QSize> pixels;
    QSize window;
    QSizeF shown;
    double dialogWidth;
  };
  // At 1280 × 800 a picture is fitted into 760 × 520 with its proportions kept, and small ones are
  // enlarged: 100 × 400 grows 1.3 times to 130 × 520. A size with a zero side counts as unknown.
  // The dialog is as wide as the picture but at least 340.
  const Row rows[] = {
      {QSize(1920, 1080), {1280, 800}, {760, 427.5}, 760},
      {QSize(100, 400), {1280, 800}, {130, 520}, 340},
      {std::nullopt, {1280, 800}, {560, 315}, 560},
      {QSize(0, 10), {1280, 800}, {560, 315}, 560},
      {std::nullopt, {300, 300}, {320, 220}, 340},
      {QSize(4000, 100), {1280, 800}, {760, 19}, 760},
  };
  for (const Row& row : rows) {
    const QSizeF shown = _resolveMessagePreviewDialogImageSize(row.pixels, row.window);
    // An unknown size is printed as -1, the width of a default QSize.
    EXPECT_DOUBLE_EQ(shown.width(), row.shown.width()) << row.pixels.value_or(QSize()).width();
    EXPECT_DOUBLE_EQ(shown.height(), row.shown.height()) << row.pixels.value_or(QSize()).width();
    EXPECT_DOUBLE_EQ(messagePreviewDialogWidth(shown), row.dialogWidth);
  }
}

TEST(MessagePreviewCard, TimeAndSuggestedNames) {
  const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9));
  EXPECT_EQ(_formatMessagePreviewTime(at), "2024-03-05 07:08:09");
  model::MessageModel message(std::nullopt, at, model::MessageType(1), "CAM:1/x", true, false, nullptr, std::nullopt,
                              std::nullopt, std::nullopt);
  // Characters such as ':' and '/' become '_', and the ending comes from the path, in lower case,
  // with jpeg shortened to jpg.
  EXPECT_EQ(_messagePreviewDownloadFileName(message, "/cache/Pic.PNG"), "message_CAM_1_x_20240305070809.png");
  EXPECT_EQ(_messagePreviewDownloadFileName(message, "/cache/pic.jpeg"), "message_CAM_1_x_20240305070809.jpg");
}

TEST(MessagePreviewCard, PicturesOverThePixelCapCountAsUndecodable) {
  QTemporaryDir folder;
  const std::string small = folder.filePath("small.png").toStdString();
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(small)));
  EXPECT_EQ(_readMessagePreviewImagePixelSize(small), QSize(40, 30));
  EXPECT_FALSE(readMessagePreviewImage(small).isNull());

  // A PNG header claiming 60000 × 60000 pixels, a few dozen bytes long.
  QByteArray huge;
  {
    QImage tiny(1, 1, QImage::Format_RGB32);
    QBuffer buffer(&huge);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(tiny.save(&buffer, "PNG"));
  }
  const auto put32 = [&huge](int at, uint32_t value) {
    // PNG numbers have their highest byte first: 60000 is written as 00 00 EA 60.
    for (int i = 0; i < 4; ++i) huge[at + i] = char((value >> (24 - 8 * i)) & 0xff);
  };
  // Width and height follow the 8-byte signature and the chunk's 4-byte length and 4-byte type.
  // Both must be in place before the check sum is computed.
  put32(16, 60000);
  put32(20, 60000);
  uint32_t crc = 0xffffffffu;  // the header chunk's check sum over its type and data
  for (int i = 12; i < 29; ++i) {
    crc ^= uint8_t(huge[i]);
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied only for a set bit.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  put32(29, ~crc);
  {
    QBuffer check(&huge);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Shows that the refusals below come from the claimed size and not from a damaged header.
    ASSERT_EQ(QImageReader(&check).size(), QSize(60000, 60000));  // the header itself reads
  }
  const std::string bomb = folder.filePath("bomb.png").toStdString();
  QFile out(QString::fromStdString(bomb));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(huge);
  // Closing writes out buffered bytes before the readers open the file by its path.
  out.close();
  EXPECT_EQ(_readMessagePreviewImagePixelSize(bomb), std::nullopt);
  EXPECT_TRUE(readMessagePreviewImage(bomb).isNull());
  EXPECT_FALSE(isMessagePreviewPictureData(huge));
  const std::string text = folder.filePath("no_picture.jpg").toStdString();
  QFile junk(QString::fromStdString(text));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  EXPECT_EQ(_readMessagePreviewImagePixelSize(text), std::nullopt);
  EXPECT_EQ(_resolveMessagePreviewDialogImageSize(_readMessagePreviewImagePixelSize(text), {1280, 800}),
            QSizeF(560, 315));
}

}  // namespace
}  // namespace widgets
