// The picture stores of a cell's device texture: a picture is shown only once it was
// drawn whole, and a picture the UI still holds is never drawn into.
#include <gtest/gtest.h>

#include <cstring>

#include "device_player/frame_pair.h"

namespace {

using device_player::FramePair;

constexpr size_t kBytes = 4 * 4 * 4;  // 4 × 4 RGBA

uint8_t* DrawWhole(FramePair& frames, uint8_t value) {
  uint8_t* drawing = frames.Drawing(kBytes);
  if (drawing != nullptr) std::memset(drawing, value, kBytes);
  return drawing;
}

TEST(FramePairTest, NothingIsShownBeforeAWholePicture) {
  FramePair frames;
  EXPECT_EQ(frames.Shown(), nullptr);
  EXPECT_EQ(frames.Retain(), nullptr);
  frames.Publish();  // no drawing yet: still nothing
  EXPECT_EQ(frames.Shown(), nullptr);
  EXPECT_EQ(frames.Drawing(0), nullptr);
  // Storage handed out for drawing is not shown until published.
  ASSERT_NE(DrawWhole(frames, 7), nullptr);
  EXPECT_EQ(frames.Shown(), nullptr);
  frames.Publish();
  ASSERT_NE(frames.Shown(), nullptr);
  EXPECT_EQ(frames.Shown()[0], 7);
}

// A picture begun and then abandoned (the draw failed or came out blank) never
// replaces the shown one, whether the UI holds the shown picture or not.
TEST(FramePairTest, AnAbandonedDrawingLeavesTheShownPicture) {
  for (const bool held : {false, true}) {
    FramePair frames;
    DrawWhole(frames, 1);
    frames.Publish();
    const std::shared_ptr<void> reader = held ? frames.Retain() : nullptr;
    uint8_t* drawing = frames.Drawing(kBytes);
    ASSERT_NE(drawing, nullptr);
    EXPECT_NE(drawing, frames.Shown()) << held;
    std::memset(drawing, 0, kBytes);  // a blank, not published
    ASSERT_NE(frames.Shown(), nullptr);
    for (size_t i = 0; i < kBytes; ++i) ASSERT_EQ(frames.Shown()[i], 1) << held << " byte " << i;
  }
}

// The UI keeps the picture it pulled last until its next pull: the next drawings go
// elsewhere, and its picture stays as it was while it holds it.
TEST(FramePairTest, APictureTheReaderHoldsIsNeverDrawnInto) {
  FramePair frames;
  DrawWhole(frames, 1);
  frames.Publish();
  const std::shared_ptr<void> first = frames.Retain();
  const uint8_t* held = static_cast<const std::vector<uint8_t>*>(first.get())->data();
  for (uint8_t value = 2; value < 6; ++value) {
    uint8_t* drawing = DrawWhole(frames, value);
    ASSERT_NE(drawing, nullptr);
    EXPECT_NE(drawing, held);
    frames.Publish();
    EXPECT_EQ(frames.Shown()[0], value);
    EXPECT_EQ(held[0], 1) << "the held picture changed";
  }
  // A picture of a new size gets storage of that size.
  uint8_t* larger = frames.Drawing(kBytes * 4);
  ASSERT_NE(larger, nullptr);
  std::memset(larger, 9, kBytes * 4);
  frames.Publish();
  EXPECT_EQ(frames.Shown()[kBytes * 4 - 1], 9);
  frames.Clear();
  EXPECT_EQ(frames.Shown(), nullptr);
  EXPECT_EQ(held[0], 1) << "the reader's reference keeps its storage";
}

}  // namespace
