// The product's canvas (1920 × 1080): page textures follow the size the view
// asks for, camera sources hand over pictures at the size they are drawn at, a
// zoomed cell still shows the right part of its picture, and a texture that no
// view pulls stops rendering.
#include <obs.h>

#include <array>
#include <cmath>
#include <vector>

#include "layout_geometry/layout_geometry.h"
#include "scene/scene_renderer.h"
#include "scene/source_types.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

static_assert(kCanvasWidth == 1920 && kCanvasHeight == 1080, "built for the full canvas");

using HdCanvasTest = SceneTest;

// The width of the newest picture a camera source hands over (0: none).
uint32_t PictureWidth(obs_source_t* source) {
  const std::shared_ptr<const player::CameraPicture> picture = player::CameraPictureOf(source);
  return picture != nullptr ? picture->width : 0;
}

// Sixteen colours far enough apart for the checks' tolerance.
Rgb CellColor(int cell) {
  static constexpr std::array<uint8_t, 3> kLevels{20, 125, 230};
  const int code = cell + 1 + cell / 4;  // skips the darkest corner and a few neighbours
  return Rgb{kLevels[code % 3], kLevels[(code / 3) % 3], kLevels[(code / 9) % 3]};
}

// The centre of a cell of a layout in a view of the given width (16:9).
std::pair<int, int> CellCentre(int layout_type, int cell, int view_width) {
  layout_geometry::Rect rect;
  EXPECT_TRUE(
      layout_geometry::CellRect(layout_type, cell, static_cast<float>(view_width), view_width * 9.0f / 16.0f, &rect));
  return {static_cast<int>(rect.x + rect.w / 2), static_cast<int>(rect.y + rect.h / 2)};
}

TEST_F(HdCanvasTest, PageTextureFollowsTheViewSizeAndSourcesTheCellSize) {
  constexpr int kType = 7;  // 16 cells of 480 × 270
  constexpr int kCells = 16;
  std::vector<obs_source_t*> sources;
  std::vector<Packets> streams;
  for (int cell = 0; cell < kCells; ++cell) {
    streams.push_back(EncodePictures("libx264", 640, 360, 3, Solid(CellColor(cell))));
    ASSERT_FALSE(streams.back().empty());
    obs_source_t* source = BindCell("-20-" + std::to_string(cell), 0, cell, 27);
    ASSERT_NE(source, nullptr);
    sources.push_back(source);
    Push(source, streams.back(), 0);
  }
  const int64_t texture = manager().RenderRegisterScene2(0, kType, 0, 0);
  ASSERT_GT(texture, 0);

  auto cells_right = [&](int view_width) {
    return [=](const Frame& f) {
      if (f.width != view_width) return false;
      for (int cell = 0; cell < kCells; ++cell) {
        const auto [x, y] = CellCentre(kType, cell, view_width);
        if (!Near(f.At(x, y), CellColor(cell))) return false;
      }
      return true;
    };
  };
  // Pictures keep coming (as from a camera) while the sizes settle.
  auto push_all = [&] {
    for (int cell = 0; cell < kCells; ++cell) Push(sources[cell], streams[cell], 0);
  };
  auto source_width_is = [&](uint32_t width) {
    return WaitUntil([&] {
      push_all();
      return PictureWidth(sources[0]) == width && PictureWidth(sources[15]) == width;
    });
  };

  struct ViewCase {
    int askWidth;
    int askHeight;
    int width;  // of the picture
    int height;
    uint32_t sourceWidth;  // of each camera picture: the cell at that size
  };
  for (const ViewCase& v : {ViewCase{1920, 1080, 1920, 1080, 480}, ViewCase{960, 540, 960, 540, 240},
                            ViewCase{3840, 2160, 1920, 1080, 480}, ViewCase{1000, 1000, 1000, 563, 250}}) {
    SCOPED_TRACE(std::to_string(v.askWidth) + "x" + std::to_string(v.askHeight));
    Frame frame;
    const bool right = WaitForFrame(texture, cells_right(v.width), &frame, 15000, v.askWidth, v.askHeight);
    EXPECT_TRUE(right) << frame.width << "x" << frame.height;
    for (int cell = 0; !right && cell < kCells && frame.width == v.width; ++cell) {
      const auto [x, y] = CellCentre(kType, cell, v.width);
      player::CameraCounters counters;
      EXPECT_TRUE(player::CameraSourceCounters(sources[cell], &counters));
      ADD_FAILURE() << "cell " << cell << ": " << Describe(frame.At(x, y)) << " expected " << Describe(CellColor(cell))
                    << " source picture width " << PictureWidth(sources[cell])
                    << " pushed " << counters.pushed << " decoded " << counters.decoded << " shown " << counters.shown;
    }
    EXPECT_EQ(frame.height, v.height);
    EXPECT_TRUE(source_width_is(v.sourceWidth)) << PictureWidth(sources[0]);
  }
  EXPECT_TRUE(Unregister(texture));
  for (obs_source_t* source : sources) Release(source, 0);
}

// Position 21 of the 4-cell layout is cell 1 of page 5: the right half of the top
// row. Its picture is red in the left quarter and blue elsewhere. The view is
// half the canvas: the cell spans x 480..960, y 0..270 there.
TEST_F(HdCanvasTest, AZoomedCellShowsTheRightPartAtTheViewSize) {
  constexpr int kView = 960;
  constexpr int kPosition = 21;
  const Packets stripe = EncodePictures("libx264", 1280, 720, 3, [](int x, int) { return x < 320 ? kRed : kBlue; });
  ASSERT_FALSE(stripe.empty());
  obs_source_t* source = BindCell("-21-0", 0, kPosition, 27);
  ASSERT_NE(source, nullptr);
  Push(source, stripe, 0);
  const int64_t texture = manager().RenderRegisterScene2(0, 1, 5, 0);
  ASSERT_GT(texture, 0);
  auto wait = [&](const std::function<bool(const Frame&)>& check, Frame* frame) {
    return WaitForFrame(
        texture,
        [&](const Frame& f) {
          Push(source, stripe, 0);
          return f.width == kView && check(f);
        },
        frame, 15000, kView, kView * 9 / 16);
  };
  const int y = 135;
  const int red_point = 480 + 72;  // u = 0.15 of the cell: red unzoomed
  Frame frame;
  EXPECT_TRUE(wait([&](const Frame& f) { return Near(f.At(red_point, y), kRed); }, &frame))
      << Describe(frame.At(red_point, y));
  EXPECT_TRUE(Near(frame.At(900, y), kBlue)) << Describe(frame.At(900, y));
  EXPECT_TRUE(WaitUntil([&] {
    Push(source, stripe, 0);
    return PictureWidth(source) == 480;
  })) << PictureWidth(source);

  // Twice as large about the centre: the middle half, all blue; drawn from a
  // picture twice the cell's size; clipped inside the cell.
  ASSERT_TRUE(manager().SetSceneItemViewportTransform(0, 1, kPosition, 2.0, 0.0, 0.0));
  EXPECT_TRUE(wait([&](const Frame& f) { return Near(f.At(red_point, y), kBlue); }, &frame))
      << Describe(frame.At(red_point, y));
  EXPECT_TRUE(Near(frame.At(470, y), kEmptyColor, 12)) << Describe(frame.At(470, y));
  EXPECT_TRUE(Near(frame.At(480, y), kGridColor, 12)) << Describe(frame.At(480, y));
  EXPECT_TRUE(Near(frame.At(700, 400), kEmptyColor, 12)) << Describe(frame.At(700, 400));
  EXPECT_TRUE(WaitUntil([&] {
    Push(source, stripe, 0);
    return PictureWidth(source) == 960;
  })) << PictureWidth(source);

  // Shifted right by a quarter of the cell: the red quarter is back in view,
  // the far right stays blue.
  ASSERT_TRUE(manager().SetSceneItemViewportTransform(0, 1, kPosition, 2.0, 0.25, 0.0));
  EXPECT_TRUE(wait([&](const Frame& f) { return Near(f.At(red_point, y), kRed); }, &frame))
      << Describe(frame.At(red_point, y));
  EXPECT_TRUE(Near(frame.At(900, y), kBlue)) << Describe(frame.At(900, y));

  manager().ReleaseVideoSourceAtPosition(kPosition, 0, player::kPlaceholderEmpty, "");
  EXPECT_TRUE(Unregister(texture));
}

TEST_F(HdCanvasTest, ATextureNoViewPullsStopsRendering) {
  const int64_t texture = manager().RenderRegisterScene2(0, 0, 30, 0);
  ASSERT_GT(texture, 0);
  const std::shared_ptr<player::SceneRenderer> renderer = RendererOf(texture);
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(WaitForFrame(texture, [](const Frame&) { return true; }));
  // Not pulled for a while: passes stop after about a second.
  EXPECT_TRUE(WaitUntil([&] { return renderer->stats().idleTicks >= 5; }, 10000));
  const uint64_t frames = renderer->stats().frames;
  const uint64_t idle = renderer->stats().idleTicks;
  EXPECT_TRUE(WaitUntil([&] { return renderer->stats().idleTicks >= idle + 5; }, 10000));
  EXPECT_EQ(renderer->stats().frames, frames);
  // Pulled again: rendering resumes.
  EXPECT_TRUE(WaitUntil([&] {
    WaitForFrame(texture, [](const Frame&) { return true; }, nullptr, 100);
    return renderer->stats().frames >= frames + 3;
  }));
  EXPECT_TRUE(Unregister(texture));
}

}  // namespace
}  // namespace scenetest
