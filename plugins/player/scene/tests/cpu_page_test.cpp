// Pages of plain camera cells are composed on the CPU; the picture is the one the
// graphics library draws for the same page (a picture with black bars, a scaled
// placeholder, an empty cell, grid lines), at the canvas size and at a smaller
// view. A page holding anything else goes through the graphics library, and
// comes back to the CPU once that is gone.
#include <obs.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene_items.h"
#include "scene/scene_renderer.h"
#include "scene/source_entry.h"
#include "scene/source_types.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace cpu_page_test {

using CpuPageTest = SceneTest;

struct Difference {
  double mean = 0;      // per channel
  size_t farOff = 0;    // pixels with a channel more than 24 apart
  size_t pixels = 0;
};

Difference Compare(const Frame& a, const Frame& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
    d.mean = 255;
    return d;
  }
  uint64_t sum = 0;
  d.pixels = a.rgba.size() / 4;
  for (size_t p = 0; p < d.pixels; ++p) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int diff = std::abs(int{a.rgba[p * 4 + c]} - int{b.rgba[p * 4 + c]});
      sum += static_cast<uint64_t>(diff);
      worst = std::max(worst, diff);
    }
    if (worst > 24) ++d.farOff;
  }
  d.mean = static_cast<double>(sum) / (d.pixels * 3);
  return d;
}

// A visible item the CPU does not draw (a picture source without a file: it
// draws nothing), placed on the page or taken off it again.
class ForeignItem {
 public:
  explicit ForeignItem(obs_scene_t* scene) : scene_(scene) {
    obs_data_t* settings = obs_data_create();
    obs_data_set_string(settings, "file", "");
    source_ = obs_source_create(CORVANE_PICTURE_SOURCE_ID, "cpu-page-test-foreign", settings, nullptr);
    obs_data_release(settings);
    player::UpdateSceneAtomically(scene_, [this](obs_scene_t* target) { item_ = obs_scene_add(target, source_); });
  }
  ~ForeignItem() {
    player::UpdateSceneAtomically(scene_, [this](obs_scene_t*) { obs_sceneitem_remove(item_); });
    obs_source_release(source_);
  }
  ForeignItem(const ForeignItem&) = delete;
  ForeignItem& operator=(const ForeignItem&) = delete;

 private:
  obs_scene_t* scene_;
  obs_source_t* source_ = nullptr;
  obs_sceneitem_t* item_ = nullptr;
};

// Page 7 of the 2 × 2 layout: positions 28..31. Cell 0 a 16:9 picture (red left
// quarter, blue elsewhere), cell 1 a 4:3 green picture (black bars beside it),
// cell 2 bound but without frames (the loading picture, scaled from its file),
// cell 3 unbound (the empty picture).
TEST_F(CpuPageTest, ComposedPagesMatchTheGraphicsLibrarysDrawing) {
  constexpr int kType = 1;
  constexpr int kPage = 7;
  const Packets stripe = EncodePictures("libx264", 1280, 720, 3, [](int x, int) { return x < 320 ? kRed : kBlue; });
  const Packets green = EncodePictures("libx264", 640, 480, 3, Solid(kGreen));
  ASSERT_FALSE(stripe.empty());
  ASSERT_FALSE(green.empty());
  obs_source_t* striped = BindCell("-30-0", 0, 28, 27);
  obs_source_t* square = BindCell("-30-1", 0, 29, 27);
  obs_source_t* loading = BindCell("-30-2", 0, 30, 27);
  ASSERT_NE(striped, nullptr);
  ASSERT_NE(square, nullptr);
  ASSERT_NE(loading, nullptr);
  corvane_source_user_func(loading, nullptr, 0, 0, nullptr);  // shows its "currentFrame": the loading picture
  const int64_t texture = manager().RenderRegisterScene2(0, kType, kPage, 0);
  ASSERT_GT(texture, 0);
  const std::shared_ptr<player::SceneRenderer> renderer = RendererOf(texture);
  ASSERT_NE(renderer, nullptr);

  for (const int view : {1920, 640}) {
    SCOPED_TRACE("view width " + std::to_string(view));
    const int view_height = view * 9 / 16;
    const int half = view / 2;
    const int quarter_height = view_height / 4;
    // Pictures keep coming until each cell shows its own at the view's size.
    auto settled = [&](const Frame& f) {
      Push(striped, stripe, 0);
      Push(square, green, 0);
      return f.width == view && Near(f.At(half / 10, quarter_height), kRed) &&
             Near(f.At(half * 9 / 10, quarter_height), kBlue) && Near(f.At(half + half / 2, quarter_height), kGreen) &&
             Near(f.At(half + 2, quarter_height), Rgb{0, 0, 0}, 12) &&
             Near(f.At(half / 2, view_height * 3 / 4), kLoadingColor, 12) &&
             Near(f.At(half + half / 2, view_height * 3 / 4), kEmptyColor, 12);
    };
    Frame composed;
    ASSERT_TRUE(WaitForFrame(texture, settled, &composed, 15000, view, view_height))
        << composed.width << " " << Describe(composed.At(half / 10, quarter_height));
    // The sources' last pictures stay; the page is composed from them again.
    ASSERT_TRUE(WaitForFrame(texture, [](const Frame&) { return true; }, &composed, 5000, view, view_height));
    const uint64_t composed_before = renderer->stats().composed;
    EXPECT_GT(composed_before, 0u);
    EXPECT_TRUE(Near(composed.At(half, quarter_height), kGridColor, 12)) << Describe(composed.At(half, quarter_height));

    Frame drawn;
    {
      ForeignItem foreign(renderer->scene);
      const uint64_t frames = renderer->stats().frames;
      EXPECT_TRUE(WaitUntil([&] {
        WaitForFrame(texture, [](const Frame&) { return true; }, &drawn, 100, view, view_height);
        return renderer->stats().frames >= frames + 4;
      }));
      ASSERT_TRUE(WaitForFrame(texture, [](const Frame&) { return true; }, &drawn, 5000, view, view_height));
      EXPECT_LE(renderer->stats().composed, composed_before + 1);  // at most a pass under way
    }
    const Difference difference = Compare(composed, drawn);
    EXPECT_LT(difference.mean, 1.0);
    EXPECT_LT(difference.farOff, difference.pixels / 1000) << difference.farOff << " of " << difference.pixels;

    // The foreign item gone: composed on the CPU again.
    const uint64_t composed_after = renderer->stats().composed;
    EXPECT_TRUE(WaitUntil([&] {
      WaitForFrame(texture, [](const Frame&) { return true; }, nullptr, 100, view, view_height);
      return renderer->stats().composed >= composed_after + 3;
    }));
  }
  EXPECT_TRUE(Unregister(texture));
  for (obs_source_t* source : {striped, square, loading}) Release(source, 0);
}

}  // namespace cpu_page_test
}  // namespace scenetest
