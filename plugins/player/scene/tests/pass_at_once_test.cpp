// Pictures that change what a texture shows are not held back by the ticks: a
// camera's first picture reaches a composed page without a tick, a drawn page maps
// its first pass's own picture and then goes back to the ring, and a page that did
// not change sends the UI no frame notices.
#include <obs.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/texture_registrar.h"
#include "scene/scene_renderer.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace pass_at_once_test {

using PassAtOnceTest = SceneTest;

constexpr int kType = 1;  // four cells of 160 × 90 on the test canvas

Packets RedFrames() { return EncodePictures("libx264", kFrameWidth, kFrameHeight, 3, Solid(kRed)); }

// True once no renderer of `renderers` makes a picture or counts a tick for a
// while (several compositor ticks).
bool Settled(const std::vector<player::SceneRenderer*>& renderers) {
  const auto counts = [&] {
    std::vector<uint64_t> all;
    for (const auto* renderer : renderers) {
      const player::RenderStats stats = renderer->stats();
      all.insert(all.end(), {stats.frames, stats.ticks, stats.atOnce});
    }
    return all;
  };
  for (int round = 0; round < 40; ++round) {
    const auto was = counts();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    if (counts() == was) return true;
  }
  return false;
}

// The textures are taken off the compositor's ticks: only a pass made at once
// can bring the camera's picture into the page.
TEST_F(PassAtOnceTest, AFirstPictureReachesAComposedPageWithoutATick) {
  const int64_t shown = manager().RenderRegisterScene2(0, kType, 11, 0);  // positions 44..47
  const int64_t other = manager().RenderRegisterScene2(0, kType, 14, 0);
  ASSERT_GT(shown, 0);
  ASSERT_GT(other, 0);
  const auto renderer = RendererOf(shown);
  const auto other_renderer = RendererOf(other);
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(other_renderer, nullptr);
  ASSERT_TRUE(WaitForFrame(shown, [](const Frame& f) { return Near(f.At(80, 45), kEmptyColor, 12); }));
  ASSERT_TRUE(WaitForFrame(other, [](const Frame&) { return true; }));
  obs_remove_tick_callback(player::SceneRenderer::OnEngineTick, renderer.get());
  obs_remove_tick_callback(player::SceneRenderer::OnEngineTick, other_renderer.get());
  // A tick or a registration's pass that began before may still end in a picture.
  ASSERT_TRUE(Settled({renderer.get(), other_renderer.get()}));
  const player::RenderStats before = renderer->stats();
  const player::RenderStats other_before = other_renderer->stats();

  obs_source_t* source = BindCell("-48-0", 0, 44, 27);
  ASSERT_NE(source, nullptr);
  Push(source, RedFrames(), 0);
  Frame frame;
  EXPECT_TRUE(WaitForFrame(
      shown, [](const Frame& f) { return Near(f.At(80, 45), kRed); }, &frame, 5000))
      << Describe(frame.At(80, 45));
  const player::RenderStats after = renderer->stats();
  EXPECT_EQ(after.ticks, before.ticks);
  EXPECT_GT(after.atOnce, before.atOnce);
  EXPECT_GT(after.composed, before.composed);
  // A page that does not hold the source makes no picture for it.
  EXPECT_EQ(other_renderer->stats().frames, other_before.frames);

  obs_add_tick_callback(player::SceneRenderer::OnEngineTick, renderer.get());
  obs_add_tick_callback(player::SceneRenderer::OnEngineTick, other_renderer.get());
  Release(source, 0);
  EXPECT_TRUE(Unregister(shown));
  EXPECT_TRUE(Unregister(other));
}

// A zoomed cell makes the graphics library draw the page. The renderer here is
// on no tick: each Render() is one pass.
TEST_F(PassAtOnceTest, ADrawnPageMapsItsFirstPassAtOnceThenUsesTheRing) {
  obs_source_t* source = BindCell("-48-1", 0, 48, 27);  // page 12
  ASSERT_NE(source, nullptr);
  Push(source, RedFrames(), 0);
  ASSERT_TRUE(player::WaitCameraSourceIdle(source, std::chrono::seconds(5)));
  ASSERT_TRUE(manager().SetSceneItemViewportTransform(0, kType, 48, 2.0, 0, 0));
  auto renderer =
      std::make_shared<player::SceneRenderer>(manager(), 0, kType, manager().GetPageScene(kType, 0, 12));
  renderer->active = true;

  struct Step {
    const char* pass;
    uint64_t frames;  // pictures delivered after the step
    uint64_t atOnce;
  };
  const auto run = [&](const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      renderer->Render();
      const player::RenderStats stats = renderer->stats();
      EXPECT_EQ(stats.frames, step.frames) << step.pass;
      EXPECT_EQ(stats.atOnce, step.atOnce) << step.pass;
      EXPECT_EQ(stats.composed, 0u) << step.pass;
    }
  };
  run({
      {"first pass: its own picture at once", 1, 1},
      {"second pass: reads the slot mapped already, nothing new", 1, 1},
      {"third pass: the second pass's picture, one tick late", 2, 1},
      {"fourth pass: the ring again", 3, 1},
  });
  // A camera's first picture on a drawn page: the graphics library takes it on
  // one of its next ticks, and the next two passes map their own pictures.
  renderer->RenderAtOnce(source);
  EXPECT_EQ(renderer->stats().frames, 3u);
  run({
      {"first pass after the picture: at once", 4, 2},
      {"second pass after the picture: at once", 5, 3},
      {"third pass: reads the slot mapped already, nothing new", 5, 3},
      {"fourth pass: the ring again", 6, 3},
  });

  renderer.reset();
  EXPECT_TRUE(manager().ResetSceneItemViewportTransform(0, kType, 48));
  Release(source, 0);
}

TEST_F(PassAtOnceTest, AnUnchangedComposedPageSendsNoFrameNotices) {
  const int64_t texture = manager().RenderRegisterScene2(0, kType, 13, 0);  // positions 52..55
  ASSERT_GT(texture, 0);
  const auto renderer = RendererOf(texture);
  ASSERT_NE(renderer, nullptr);
  int notices = 0;
  const int subscription = engine().texture_source()->Subscribe(texture, [&] { ++notices; });
  ASSERT_TRUE(WaitForFrame(texture, [](const Frame& f) { return Near(f.At(80, 45), kEmptyColor, 12); }));
  const auto ticks_later = [&](uint64_t count) {
    const uint64_t until = renderer->stats().ticks + count;
    return WaitUntil([&] {
      WaitForFrame(texture, [](const Frame&) { return true; });  // the view keeps pulling
      return renderer->stats().ticks >= until;
    });
  };
  ASSERT_TRUE(ticks_later(2));
  notices = 0;
  const uint64_t composed = renderer->stats().composed;
  ASSERT_TRUE(ticks_later(4));
  EXPECT_GT(renderer->stats().composed, composed);  // the page was composed on those ticks
  EXPECT_EQ(notices, 0);

  obs_source_t* source = BindCell("-48-2", 0, 52, 27);
  ASSERT_NE(source, nullptr);
  Push(source, RedFrames(), 0);
  EXPECT_TRUE(WaitUntil([&] { return notices > 0; }, 5000));
  engine().texture_source()->Unsubscribe(subscription);
  Release(source, 0);
  EXPECT_TRUE(Unregister(texture));
}

}  // namespace pass_at_once_test
}  // namespace scenetest
