// Preset slots: the mask and its position list, picture paths kept inside the
// documents root, cloud keys, the JPEG check and the firmware that offers a watch
// position.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "pages/app_video_preview/ptz/preset_slots.h"

namespace pages {
namespace {

using Positions = std::vector<std::string>;

// Checks the pure helpers that translate a preset slot between its forms: a bit in the device's
// mask, an entry in the position list, a file path and a cloud name. Slots run from 0 to 4, while
// cloud names carry the preset number, which is one higher. Bad input gives an empty result or a
// stated fallback, and the tables pin down which.
TEST(PresetSlotsTest, TheMaskAndThePositionListAgree) {
  struct Row {
    std::optional<int64_t> value;
    Positions positions;
  };
  // Slot n is the bit 32768 >> n: 32768 + 8192 + 2048 sets slots 0, 2 and 4.
  const std::vector<Row> rows{
      {std::nullopt, {"0", "0", "0", "0", "0"}},
      {0, {"0", "0", "0", "0", "0"}},
      {32768, {"1", "0", "0", "0", "0"}},
      {2048, {"0", "0", "0", "0", "1"}},
      {32768 + 8192 + 2048, {"1", "0", "1", "0", "1"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(presetPositionsFromValue(row.value), row.positions) << row.value.value_or(-1);
    // A missing value reads as an empty list but has no number to convert back to.
    if (row.value) { EXPECT_EQ(presetValueFromPositions(row.positions), *row.value); }
  }
  // Bits below the five slots are not slots.
  EXPECT_EQ(presetPositionsFromValue(32768 + 1), (Positions{"1", "0", "0", "0", "0"}));
}

TEST(PresetSlotsTest, PicturePathsStayInsideTheDocumentsRoot) {
  EXPECT_EQ(presetPicturePath("/docs", "CAM1", 0), QString("/docs/CAM1/preset/0.jpg"));
  EXPECT_EQ(presetPicturePath("/docs/", "NVR1_2", 4), QString("/docs/NVR1_2/preset/4.jpg"));
  EXPECT_EQ(presetThumbnailPath("/docs/CAM1/preset/0.jpg"), QString("/docs/CAM1/preset/0.jpg_smail"));
  // The id becomes a folder name, so one that is empty, steps upward or holds a separator or drive
  // colon gives no path.
  for (const std::string id : {"", ".", "..", "../CAM1", "a/b", "a\\b", "C:"})
    EXPECT_FALSE(presetPicturePath("/docs", id, 0)) << id;
  EXPECT_FALSE(presetPicturePath("/docs", "CAM1", 5));
  EXPECT_FALSE(presetPicturePath("/docs", "CAM1", -1));
  EXPECT_EQ(presetCloudName("CAM1", 0), "Preset_CAM1_1.jpg");
}

TEST(PresetSlotsTest, CloudKeysNameTheirPresetNumber) {
  // The text after the last underscore is the number. Text that is not a number falls back to 1,
  // which is why "3.jpg" gives 1, while a number below 1 gives none.
  const std::vector<std::pair<std::string, std::optional<int>>> rows{
      {"Preset_CAM1_3", 3}, {"Preset_CAM1_x", 1}, {"Preset_CAM1_", 1}, {"3", 3},
      {"Preset_CAM1_0", std::nullopt}, {"Preset_CAM1_-2", std::nullopt}, {"Preset_CAM1_3.jpg", 1}};
  for (const auto& [key, number] : rows) EXPECT_EQ(cloudPresetNumber(key), number) << key;
}

TEST(PresetSlotsTest, OnlyDecodableJpegBytesArePictures) {
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(picture.save(&buffer, "JPEG"));
  EXPECT_TRUE(isJpegPicture(jpeg));
  // The first 20 bytes still carry the JPEG signature, so looking at the signature alone would not
  // be enough.
  EXPECT_FALSE(isJpegPicture(jpeg.left(20))) << "a cut transfer";
  EXPECT_FALSE(isJpegPicture(QByteArray("<html>not found</html>")));
  EXPECT_FALSE(isJpegPicture(QByteArray()));
}

TEST(PresetSlotsTest, FirmwareOffersTheWatchPosition) {
  // A positive guard value offers the position whatever the firmware. Without one the version
  // decides, and it needs four numeric parts.
  const std::vector<std::tuple<std::optional<std::string>, std::optional<int64_t>, bool>> rows{
      {"10.65.3.7", std::nullopt, true},  {"10.81.3.7", std::nullopt, false}, {"10.65.3", std::nullopt, false},
      {"10.81.3.7", 1, true},             {"10.81.3.7", 0, false},           {std::nullopt, 2, true},
      {"1.96.0.0", std::nullopt, true},   {"1.x.0.0", std::nullopt, false}};
  for (const auto& [firmware, guard, offered] : rows)
    EXPECT_EQ(offersWatchPosition(firmware, guard), offered) << firmware.value_or("-") << " " << guard.value_or(-1);
}

}  // namespace
}  // namespace pages
