// Scene textures: the single-item texture, page textures, range textures and
// their unregistration.
#include <obs.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "scene/scene_renderer.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

using SceneTextureTest = SceneTest;

TEST_F(SceneTextureTest, SingleItemTextureShowsACachedSourceOverTheCanvas) {
  obs_source_t* source = BindCell("-11-0", 0, 50, 27);
  ASSERT_NE(source, nullptr);
  Push(source, EncodePictures("libx264", kFrameWidth, kFrameHeight, 3, Solid(kGreen)), 0);
  const int64_t source_id = ++manager().nextSourceTextureId();
  EXPECT_GT(source_id, player::VideoLayoutManager::kSourceTextureIdBase);
  manager().CacheTexture(source_id, source);

  const int64_t texture = manager().RenderScene(0, 1, source_id);
  ASSERT_GT(texture, 0);
  Frame frame;
  EXPECT_TRUE(WaitForFrame(
      texture, [&](const Frame& f) { return Near(f.At(10, 10), kGreen) && Near(f.At(310, 170), kGreen); }, &frame))
      << Describe(frame.At(10, 10));

  // Still in the single-item scene: the second texture shows the current live page.
  const int64_t page_texture = manager().RenderScene(0, 1, source_id);
  ASSERT_GT(page_texture, 0);
  EXPECT_NE(page_texture, texture);
  ASSERT_NE(RendererOf(page_texture), nullptr);
  EXPECT_EQ(RendererOf(page_texture)->scene, manager().GetCurrentPageScene(1, 0));
  EXPECT_TRUE(Unregister(page_texture));

  EXPECT_TRUE(Unregister(texture, source_id));
  manager().UncacheTexture(source_id);
  Release(source, 0);
  // The source left the single-item scene: a new texture for it shows it again.
  manager().CacheTexture(source_id, source);
  const int64_t again = manager().RenderScene(0, 1, source_id);
  ASSERT_GT(again, 0);
  EXPECT_NE(RendererOf(again)->scene, manager().GetCurrentPageScene(1, 0));
  EXPECT_TRUE(Unregister(again, source_id));
  manager().UncacheTexture(source_id);

  EXPECT_EQ(manager().RenderScene(3, 1, -1), -1);
  EXPECT_EQ(manager().RenderScene(0, 12, -1), -1);
}

// A texture of "the current mode" is a texture of the mode current when it was
// made: it follows that mode's page changes.
TEST_F(SceneTextureTest, CurrentModeTextureFollowsPageChanges) {
  ASSERT_EQ(manager().currentMode(), 0);
  ASSERT_EQ(manager().layoutTypeOf(0), 1);
  const int64_t texture = manager().RenderScene(std::nullopt, 1, -1);
  ASSERT_GT(texture, 0);
  ASSERT_NE(RendererOf(texture), nullptr);
  EXPECT_EQ(RendererOf(texture)->mode, 0);
  EXPECT_EQ(RendererOf(texture)->scene, manager().GetPageScene(1, 0, 0));
  manager().SetTargetLayoutCurrentPageId(1, 3, std::nullopt);
  EXPECT_EQ(RendererOf(texture)->scene, manager().GetPageScene(1, 0, 3));
  manager().SetTargetLayoutCurrentPageId(1, 0, 0);
  EXPECT_EQ(RendererOf(texture)->scene, manager().GetPageScene(1, 0, 0));
  EXPECT_TRUE(Unregister(texture));
}

TEST_F(SceneTextureTest, PageTexturesAreFoundAgainUntilUnregistered) {
  const int64_t first = manager().RenderRegisterScene2(1, 1, 2, 0);
  ASSERT_GT(first, 0);
  EXPECT_EQ(manager().RenderRegisterScene2(1, 1, 2, 2), first);
  EXPECT_TRUE(RendererOf(first)->pipeDelivery);
  EXPECT_EQ(manager().RenderRegisterScene2(1, 1, 2, 1), first);
  EXPECT_FALSE(RendererOf(first)->pipeDelivery);

  // Kind 0 on an existing page makes it the only active page texture.
  const int64_t other = manager().RenderRegisterScene2(1, 1, 3, 0);
  ASSERT_GT(other, 0);
  EXPECT_TRUE(RendererOf(first)->active);
  EXPECT_EQ(manager().RenderRegisterScene2(1, 1, 2, 0), first);
  EXPECT_TRUE(RendererOf(first)->active);
  EXPECT_FALSE(RendererOf(other)->active);

  EXPECT_TRUE(manager().SetRenderSceneSendFrameEnabled(other, true));
  EXPECT_TRUE(RendererOf(other)->pipeDelivery);
  EXPECT_FALSE(manager().SetRenderSceneSendFrameEnabled(987654, true));

  for (const auto& bad :
       {std::array<int64_t, 3>{3, 1, 0}, std::array<int64_t, 3>{0, 12, 0}, std::array<int64_t, 3>{0, -2, 0},
        std::array<int64_t, 3>{0, 1, 256}, std::array<int64_t, 3>{0, 1, -1}}) {
    EXPECT_EQ(manager().RenderRegisterScene2(static_cast<int32_t>(bad[0]), static_cast<int32_t>(bad[1]), bad[2], 0),
              -1);
  }
  // A page without a scene (record pool of 16: four 4-cell pages).
  EXPECT_EQ(manager().RenderRegisterScene2(1, 1, 4, 0), -1);

  EXPECT_TRUE(Unregister(first));
  EXPECT_TRUE(Unregister(other));
  const int64_t renewed = manager().RenderRegisterScene2(1, 1, 2, 0);
  EXPECT_GT(renewed, first);
  EXPECT_TRUE(Unregister(renewed));
}

TEST_F(SceneTextureTest, RangeTextureHoldsItsPositionsInTheFirstCells) {
  const int64_t texture = manager().RenderRegisterRangeScene(0, 7, 0, 20, 1, 0);
  ASSERT_GT(texture, 0);
  const std::shared_ptr<player::SceneRenderer> renderer = RendererOf(texture);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->rangeBase, 16);
  ASSERT_EQ(renderer->rangeCellItems.size(), 4u);
  ASSERT_EQ(renderer->rangeBackgroundItems.size(), 4u);
  for (int cell = 0; cell < 4; ++cell) {
    obs_sceneitem_t* item = renderer->rangeCellItems[cell];
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(obs_sceneitem_get_source(item), manager().SourceAt(0, 16 + cell));
    vec2 pos;
    obs_sceneitem_get_pos(item, &pos);
    EXPECT_FLOAT_EQ(pos.x, cell * (kCanvasWidth / 4.0f));
    EXPECT_FLOAT_EQ(pos.y, 0.0f);
    EXPECT_NE(renderer->rangeBackgroundItems[cell], nullptr);
  }
  // Free cells show the empty picture: the backgrounds turn visible.
  EXPECT_TRUE(WaitUntil([&] { return obs_sceneitem_visible(renderer->rangeBackgroundItems[0]); }));

  // Swapping a position of the range rebuilds its cell.
  manager().SwitchPosition(0, 17, 40);
  EXPECT_EQ(obs_sceneitem_get_source(renderer->rangeCellItems[1]), manager().SourceAt(0, 17));
  manager().SwitchPosition(0, 17, 40);
  EXPECT_EQ(obs_sceneitem_get_source(renderer->rangeCellItems[1]), manager().SourceAt(0, 17));

  EXPECT_EQ(manager().RenderRegisterRangeScene(0, 7, 0, 20, 2, 0), -1);
  EXPECT_EQ(manager().RenderRegisterRangeScene(0, 7, 250, 20, 0, 0), -1);  // beyond 256 positions
  EXPECT_EQ(manager().RenderRegisterRangeScene(3, 7, 0, 20, 0, 0), -1);
  EXPECT_EQ(manager().RenderRegisterRangeScene(0, 7, 0, 0, 0, 0), -1);
  // Record positions beyond its pool of 16 have no camera source.
  EXPECT_EQ(manager().RenderRegisterRangeScene(1, 7, 10, 20, 0, 0), -1);
  EXPECT_TRUE(Unregister(texture));
}

TEST_F(SceneTextureTest, UnregisteringCompletesOnce) {
  const int64_t texture = manager().RenderRegisterScene2(2, 0, 5, 0);
  ASSERT_GT(texture, 0);
  int completions = 0;
  EXPECT_TRUE(Unregister(texture, -1, &completions));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(RendererOf(texture), nullptr);
  // Gone already, unknown, or no id at all: false, once.
  const std::vector<std::pair<int64_t, int64_t>> refused = {{texture, -1}, {123456, -1}, {-1, -1}};
  for (const auto& [id, source] : refused) {
    EXPECT_FALSE(Unregister(id, source, &completions)) << id;
    EXPECT_EQ(completions, 1) << id;
  }
}

}  // namespace
}  // namespace scenetest
