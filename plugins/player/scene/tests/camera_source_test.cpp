// Frames pushed into camera sources appear in the cells of the read-back pages.
#include <obs.h>

#include <string>
#include <vector>

#include "layout_geometry/layout_geometry.h"
#include "scene/source_entry.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

using CameraSourceTest = SceneTest;

// The result is empty when FFmpeg lacks the encoder or a step fails. One solid colour lets a test
// judge a whole cell by a single pixel.
Packets Encode(const std::string& encoder, Rgb color, int count = 3) {
  return EncodePictures(encoder, kFrameWidth, kFrameHeight, count, Solid(color));
}

// The codec id is given when the cell is bound and the frame type with each push, so both have to
// match what the encoder produces.
struct CodecCase {
  const char* encoder;
  uint8_t frameType;
  int codecId;
  Rgb color;
};

TEST_F(CameraSourceTest, EachCodecIsDecodedIntoItsCell) {
  const std::vector<CodecCase> cases = {
      {"libx264", 0, 27, kRed},
      {"libx265", 16, 173, kGreen},
      {"mjpeg", 3, 7, kBlue},
  };
  const int32_t position = 40;
  // Layout 0 has one cell to a page, so page 40 shows position 40 alone.
  const int64_t texture = manager().RenderRegisterScene2(0, 0, position, 0);
  ASSERT_GT(texture, 0);
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.encoder);
    const Packets packets = Encode(c.encoder, c.color);
    ASSERT_FALSE(packets.empty());
    obs_source_t* source = BindCell("-1-0", 0, position, c.codecId);
    ASSERT_NE(source, nullptr);
    Push(source, packets, c.frameType);
    Frame frame;
    EXPECT_TRUE(WaitForFrame(
        texture, [&](const Frame& f) { return Near(f.At(160, 90), c.color); }, &frame))
        << Describe(frame.At(160, 90));
    Release(source, 0);
    // Waiting for the empty picture shows that the release reached the page, so the next codec
    // starts from a cell without the colour of the one before.
    EXPECT_TRUE(WaitForFrame(
        texture, [](const Frame& f) { return Near(f.At(160, 90), kEmptyColor, 12); }, &frame))
        << Describe(frame.At(160, 90));
  }
  EXPECT_TRUE(Unregister(texture));
}

// Three positions of page 0 in red, green and blue; the other cells keep the
// empty picture. Each is checked at its cell's centre.
TEST_F(CameraSourceTest, FramesAppearInTheirCellsOfEachLayout) {
  const Packets red = Encode("libx264", kRed);
  const Packets green = Encode("libx264", kGreen);
  const Packets blue = Encode("libx264", kBlue);
  ASSERT_FALSE(red.empty());
  for (int type : {1, 2, 3, 5, 6}) {
    SCOPED_TRACE("layout " + std::to_string(type));
    const int cells = layout_geometry::CellsOfLayout(type);
    // The first, middle and last cell: 0, 2 and 3 in a layout of four. A layout needs at least
    // three cells for these to be different ones.
    const std::vector<std::pair<int, const Packets*>> bound_cells = {
        {0, &red}, {cells / 2, &green}, {cells - 1, &blue}};
    const std::vector<Rgb> colors = {kRed, kGreen, kBlue};
    std::vector<obs_source_t*> sources;
    for (const auto& [cell, packets] : bound_cells) {
      obs_source_t* source = BindCell("-2-" + std::to_string(cell), 0, cell, 27);
      ASSERT_NE(source, nullptr);
      Push(source, *packets, 0);
      sources.push_back(source);
    }
    // The page is registered after the pushes, so it has to show sources that were fed before its
    // texture existed.
    const int64_t texture = manager().RenderRegisterScene2(0, type, 0, 0);
    ASSERT_GT(texture, 0);
    auto expected_at = [&](int cell) {
      for (size_t i = 0; i < bound_cells.size(); ++i) {
        if (bound_cells[i].first == cell) return colors[i];
      }
      return kEmptyColor;
    };
    // The rectangles are worked out for the canvas size, so these coordinates fit only a frame
    // read back at that size.
    auto centre = [&](int cell) {
      layout_geometry::Rect rect;
      EXPECT_TRUE(layout_geometry::CellRect(type, cell, kCanvasWidth, kCanvasHeight, &rect));
      return std::pair<int, int>(static_cast<int>(rect.x + rect.w / 2), static_cast<int>(rect.y + rect.h / 2));
    };
    auto all_cells_right = [&](const Frame& f) {
      for (int cell = 0; cell < cells; ++cell) {
        const auto [x, y] = centre(cell);
        // Placeholder cells must match within 12, decoded ones within 40, as lossy coding and the
        // colour conversion shift their values. The red channel alone tells which kind is
        // expected, so a bound colour must not share its red value with kEmptyColor.
        if (!Near(f.At(x, y), expected_at(cell), expected_at(cell).r == kEmptyColor.r ? 12 : 40)) return false;
      }
      return true;
    };
    Frame frame;
    const bool right = WaitForFrame(texture, all_cells_right, &frame);
    EXPECT_TRUE(right);
    // When the wait fails but a frame was read, the found and expected colours of all cells are
    // listed, matching ones included.
    if (!right && !frame.rgba.empty()) {
      for (int cell = 0; cell < cells; ++cell) {
        const auto [x, y] = centre(cell);
        ADD_FAILURE() << "cell " << cell << " at " << x << "," << y << ": " << Describe(frame.At(x, y)) << " expected "
                      << Describe(expected_at(cell));
      }
    }
    // The grid overlay draws the cell borders.
    if (!frame.rgba.empty()) {
      // Column 0 is the left border of cell 0, since borders lie inside their cells. The height of
      // the cell's centre keeps the sample away from the corners.
      EXPECT_TRUE(Near(frame.At(0, centre(0).second), kGridColor, 8)) << Describe(frame.At(0, centre(0).second));
    }
    EXPECT_TRUE(Unregister(texture));
    // The next layout binds cell 0 again, so the positions are freed before each new round.
    for (obs_source_t* source : sources) Release(source, 0);
  }
}

// Takes one cell through its states in order: empty, loading, playing, paused, cropped, offline
// and back to empty. Each step starts from the picture the step before it left, so the steps
// cannot be reordered freely.
TEST_F(CameraSourceTest, PlaceholdersPausedFramesAndCrop) {
  const int32_t position = 41;
  const int64_t texture = manager().RenderRegisterScene2(0, 0, position, 0);
  ASSERT_GT(texture, 0);
  Frame frame;
  EXPECT_TRUE(WaitForFrame(
      texture, [](const Frame& f) { return Near(f.At(160, 90), kEmptyColor, 12); }, &frame))
      << Describe(frame.At(160, 90));

  // Bound but nothing decodable yet: the loading picture.
  obs_source_t* source = BindCell("-3-0", 0, position, 27);
  ASSERT_NE(source, nullptr);
  Push(source, {{0x00, 0x00, 0x00, 0x01, 0x09, 0x10}}, 1);
  EXPECT_TRUE(WaitForFrame(
      texture, [](const Frame& f) { return Near(f.At(160, 90), kLoadingColor, 12); }, &frame))
      << Describe(frame.At(160, 90));

  // Left quarter red, the rest blue.
  const Packets stripe = EncodePictures("libx264", kFrameWidth, kFrameHeight, 3,
                                        [](int x, int) { return x < kFrameWidth / 4 ? kRed : kBlue; });
  Push(source, stripe, 0);
  EXPECT_TRUE(WaitForFrame(
      texture, [](const Frame& f) { return Near(f.At(16, 90), kRed) && Near(f.At(240, 90), kBlue); }, &frame))
      << Describe(frame.At(16, 90));

  // Frames of a paused channel keep the picture, over several rendered frames.
  Push(source, Encode("libx264", kGreen), 0, CORVANE_FRAME_PAUSED);
  // An unchanged picture could also mean that the page was not drawn again after the push. Three
  // more rendered frames are awaited, so that a green picture let through by mistake would have
  // had time to appear.
  const uint64_t rendered = RenderedFrames(texture);
  EXPECT_TRUE(WaitUntil([&] { return RenderedFrames(texture) >= rendered + 3; }));
  EXPECT_TRUE(WaitForFrame(
      texture, [](const Frame&) { return true; }, &frame));
  EXPECT_TRUE(Near(frame.At(16, 90), kRed)) << Describe(frame.At(16, 90));
  EXPECT_TRUE(Near(frame.At(240, 90), kBlue)) << Describe(frame.At(240, 90));

  // A crop of 50 % keeps the centre half: the red quarter is gone.
  obs_data_t* settings = obs_source_get_settings(source);
  // libobs hands out a counted reference to the source's own settings, so this write changes what
  // the source reads, and the reference has to be released afterwards. The crop keeps 25 % to 75 %
  // of the width; red ended at 25 %, so the left edge turns blue.
  obs_data_set_int(settings, "croped_per", 50);
  obs_data_release(settings);
  Push(source, stripe, 0);
  EXPECT_TRUE(WaitForFrame(
      texture, [](const Frame& f) { return Near(f.At(16, 90), kBlue); }, &frame))
      << Describe(frame.At(16, 90));

  manager().ReleaseVideoSourceAtPosition(position, 0, player::kPlaceholderDisconnected, "");
  EXPECT_TRUE(WaitForFrame(
      texture, [](const Frame& f) { return Near(f.At(160, 90), kOfflineColor, 12); }, &frame))
      << Describe(frame.At(160, 90));
  // This second release replaces the offline picture, leaving the position with the empty
  // placeholder it had at the start.
  manager().ReleaseVideoSourceAtPosition(position, 0, player::kPlaceholderEmpty, "");
  EXPECT_TRUE(Unregister(texture));
}

// A picture that fills its cell spares the page its clear; one of another aspect
// leaves black bars, never what the picture before it left there.
TEST_F(CameraSourceTest, APictureOfAnotherAspectLeavesBlackBars) {
  const int32_t position = 41;
  const int64_t texture = manager().RenderRegisterScene2(0, 0, position, 0);
  ASSERT_GT(texture, 0);
  obs_source_t* source = BindCell("-1-1", 0, position, 27);
  ASSERT_NE(source, nullptr);
  const int centre_x = kCanvasWidth / 2;
  // On a 1920 × 1080 canvas a 4:3 picture is 1440 pixels wide and leaves 240 on each side, so
  // column 4 lies well inside the bar.
  const int bar_x = 4;  // inside the bar a 4:3 picture leaves on each side
  const int y = kCanvasHeight / 2;
  Push(source, Encode("libx264", kRed), 0);
  Frame frame;
  // Red has to cover the bar's column first. Otherwise black found there later would not show that
  // the old picture was cleared away.
  EXPECT_TRUE(WaitForFrame(
      texture, [&](const Frame& f) { return Near(f.At(bar_x, y), kRed); }, &frame))
      << Describe(frame.At(bar_x, y));
  // Frames after a key frame only; a new key frame of 96 × 72.
  Push(source, EncodePictures("libx264", 96, 72, 3, Solid(kBlue)), 0);
  EXPECT_TRUE(WaitForFrame(
      texture, [&](const Frame& f) { return Near(f.At(centre_x, y), kBlue); }, &frame))
      << Describe(frame.At(centre_x, y));
  // Both targets of the ring have been drawn with the blue picture by now.
  const uint64_t drawn = RenderedFrames(texture);
  EXPECT_TRUE(WaitUntil([&] { return RenderedFrames(texture) >= drawn + 3; }));
  EXPECT_TRUE(WaitForFrame(
      texture,
      [&](const Frame& f) {
        return Near(f.At(bar_x, y), Rgb{0, 0, 0}, 12);
      },
      &frame))
      << Describe(frame.At(bar_x, y));
  Release(source, 0);
  EXPECT_TRUE(Unregister(texture));
}

}  // namespace
}  // namespace scenetest
