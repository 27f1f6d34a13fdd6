// Zoom and pan of a cell: the stored records and the zoomed drawing.
#include <obs.h>

#include <cmath>
#include <limits>

#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

using ViewportTest = SceneTest;

TEST_F(ViewportTest, ScalesAreStoredWithinLimitsAndBadCellsRefused) {
  struct Case {
    double scale;
    bool set;
    double stored;
  };
  for (const Case& c : {Case{1.0005, false, 1.0}, Case{1.5, true, 1.5}, Case{9.0, true, 6.0}}) {
    EXPECT_TRUE(manager().SetSceneItemViewportTransform(1, 4, 3, c.scale, 0.5, -0.25)) << c.scale;
    const player::ViewportTransform zoom = manager().ViewportTransformAt(1, 4, 3);
    EXPECT_EQ(zoom.set, c.set) << c.scale;
    EXPECT_DOUBLE_EQ(zoom.scale, c.stored) << c.scale;
  }
  EXPECT_DOUBLE_EQ(manager().ViewportTransformAt(1, 4, 3).offsetY, -0.25);
  EXPECT_TRUE(manager().ResetSceneItemViewportTransform(1, 4, 3));
  EXPECT_FALSE(manager().ViewportTransformAt(1, 4, 3).set);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(manager().SetSceneItemViewportTransform(0, 1, 256, 2.0, 0, 0));
  EXPECT_FALSE(manager().SetSceneItemViewportTransform(0, 1, manager().maxPoolCount(), 2.0, 0, 0));
  EXPECT_FALSE(manager().SetSceneItemViewportTransform(3, 1, 0, 2.0, 0, 0));
  EXPECT_FALSE(manager().SetSceneItemViewportTransform(0, 12, 0, 2.0, 0, 0));
  EXPECT_FALSE(manager().SetSceneItemViewportTransform(0, 1, 0, nan, 0, 0));
  EXPECT_FALSE(manager().SetSceneItemViewportTransform(0, 1, 0, 2.0, INFINITY, 0));
  EXPECT_FALSE(manager().ResetSceneItemViewportTransform(0, 1, -1));
  EXPECT_FALSE(manager().ResetSceneItemViewportTransform(3, 1, 0));
  // A record position without a source has no item to zoom.
  EXPECT_FALSE(manager().SetSceneItemViewportTransform(1, 1, 40, 2.0, 0, 0));
}

// Position 9 of the 4-cell layout is cell 1 of page 2: {160, 0, 160, 90}. Its
// picture is red in the left quarter and blue elsewhere.
TEST_F(ViewportTest, AZoomedCellIsDrawnZoomedAndClippedToItsCell) {
  const Packets stripe = EncodePictures("libx264", kFrameWidth, kFrameHeight, 3, [&](int x, int) {
    return x < kFrameWidth / 4 ? kRed : kBlue;
  });
  ASSERT_FALSE(stripe.empty());
  obs_source_t* source = BindCell("-4-0", 0, 9, 27);
  ASSERT_NE(source, nullptr);
  Push(source, stripe, 0);
  const int64_t texture = manager().RenderRegisterScene2(0, 1, 2, 0);
  ASSERT_GT(texture, 0);
  // Cell-relative points: u = 0.15 is inside the red quarter unzoomed.
  const int y = 45;
  const int red_point = 160 + 24;
  Frame frame;
  EXPECT_TRUE(WaitForFrame(texture, [&](const Frame& f) { return Near(f.At(red_point, y), kRed); }, &frame))
      << Describe(frame.At(red_point, y));

  // Twice as large about the centre: the cell shows the middle half, all blue.
  ASSERT_TRUE(manager().SetSceneItemViewportTransform(0, 1, 9, 2.0, 0.0, 0.0));
  EXPECT_TRUE(WaitForFrame(texture, [&](const Frame& f) { return Near(f.At(red_point, y), kBlue); }, &frame))
      << Describe(frame.At(red_point, y));
  // Clipped one pixel inside the cell: the grid line and the neighbour stay.
  EXPECT_TRUE(Near(frame.At(160, y), kGridColor, 8)) << Describe(frame.At(160, y));
  EXPECT_TRUE(Near(frame.At(150, y), kEmptyColor, 12)) << Describe(frame.At(150, y));
  EXPECT_TRUE(Near(frame.At(240, 120), kEmptyColor, 12)) << Describe(frame.At(240, 120));

  // Shifted right by a quarter of the cell: the red quarter comes back in view.
  ASSERT_TRUE(manager().SetSceneItemViewportTransform(0, 1, 9, 2.0, 0.25, 0.0));
  EXPECT_TRUE(WaitForFrame(texture, [&](const Frame& f) { return Near(f.At(red_point, y), kRed); }, &frame))
      << Describe(frame.At(red_point, y));
  EXPECT_TRUE(Near(frame.At(260, y), kBlue)) << Describe(frame.At(260, y));

  // A release resets the zoom of the position.
  manager().ReleaseVideoSourceAtPosition(9, 0, player::kPlaceholderEmpty, "");
  EXPECT_FALSE(manager().ViewportTransformAt(0, 1, 9).set);
  EXPECT_TRUE(Unregister(texture));
}

}  // namespace
}  // namespace scenetest
