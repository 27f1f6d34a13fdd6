// A manager built fresh over the running compositor: its own pool, scenes and
// textures, independent of the process's manager, and nothing of it left once it
// ends.
#include <obs.h>
#include <obs.hpp>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine_texture_part.h"
#include "scene/compositor_start.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace fresh_manager {

using FreshManagerTest = SceneTest;

constexpr Rgb kOrange{240, 140, 20};

// Weak references to every source a manager's pool and page scenes hold.
std::vector<OBSWeakSourceAutoRelease> WeakSourcesOf(player::VideoLayoutManager& layouts) {
  std::vector<OBSWeakSourceAutoRelease> weak;
  for (int32_t mode = 0; mode < player::VideoLayoutManager::kModes; ++mode) {
    for (int32_t position = 0; position < layouts.maxPoolCount(); ++position) {
      if (obs_source_t* source = layouts.SourceAt(mode, position))
        weak.emplace_back(obs_source_get_weak_source(source));
    }
  }
  for (int32_t type = 0; type < player::VideoLayoutManager::kLayoutTypes; ++type) {
    if (obs_scene_t* scene = layouts.GetPageScene(type, 0, 0)) {
      weak.emplace_back(obs_source_get_weak_source(obs_scene_get_source(scene)));
    }
  }
  return weak;
}

size_t AliveCount(const std::vector<OBSWeakSourceAutoRelease>& weak) {
  size_t alive = 0;
  for (const OBSWeakSourceAutoRelease& reference : weak) {
    OBSSourceAutoRelease source = obs_weak_source_get_source(reference);
    if (source != nullptr) ++alive;
  }
  return alive;
}

TEST_F(FreshManagerTest, HasItsOwnPoolAndTexturesAndLeavesNothingBehind) {
  std::vector<OBSWeakSourceAutoRelease> weak;
  {
    player::VideoLayoutManager fresh(player::CompositorStart::Process());
    EXPECT_FALSE(fresh.engineActive());
    ASSERT_TRUE(fresh.Build(96.0, {4, 8, 0}));
    EXPECT_TRUE(fresh.engineActive());
    EXPECT_EQ(fresh.maxPoolCount(), 8);
    EXPECT_EQ(fresh.pageCount(0, 0), 4);
    EXPECT_EQ(fresh.pageCount(1, 1), 2);
    EXPECT_EQ(fresh.pageCount(2, 1), 0);
    fresh.SetTexturePart(std::make_shared<EngineTexturePart>(engine().texture_registrar()));
    weak = WeakSourcesOf(fresh);
    ASSERT_GT(weak.size(), 12u);

    // Its sources are not the process manager's; binding one leaves the other free.
    const int32_t position = 2;
    EXPECT_NE(fresh.SourceAt(0, position), manager().SourceAt(0, position));
    int32_t bound = position;
    obs_sceneitem_t* item = fresh.BindPlaySource("-fresh-1", bound, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(bound, position);
    obs_source_t* source = obs_sceneitem_get_source(item);
    EXPECT_EQ(source, fresh.SourceAt(0, position));
    int32_t other = position;
    obs_sceneitem_t* other_item = manager().BindPlaySource("-fresh-1", other, 0);
    ASSERT_NE(other_item, nullptr);
    EXPECT_EQ(other, position);  // the same position is still free in the process's pool
    EXPECT_NE(obs_sceneitem_get_source(other_item), source);
    Release(obs_sceneitem_get_source(other_item), 0);

    // Its page texture shows what is pushed into its source (4-cell page 0,
    // position 2 = bottom-left cell).
    fresh.SetLayoutType(0, 1);
    const int64_t texture = fresh.RenderRegisterScene2(0, 1, 0, 0);
    ASSERT_GT(texture, 0);
    OBSDataAutoRelease settings = obs_source_get_settings(source);
    obs_data_set_int(settings, "decode_id", 27);
    Push(source, EncodePictures("libx264", kFrameWidth, kFrameHeight, 3, Solid(kOrange)), 0);
    const int x = kCanvasWidth / 4;
    const int y = kCanvasHeight * 3 / 4;
    Frame frame;
    EXPECT_TRUE(WaitForFrame(
        texture, [&](const Frame& f) { return Near(f.At(x, y), kOrange); }, &frame))
        << Describe(frame.At(x, y));
    // A texture left registered is unregistered when the manager ends.
  }
  // libobs ends scenes later on its own threads (about one a tick), and a
  // scene's items let go of their sources then.
  EXPECT_TRUE(WaitUntil(
      [&] {
        obs_wait_for_destroy_queue();
        return AliveCount(weak) == 0;
      },
      30000))
      << AliveCount(weak) << " of " << weak.size() << " still alive";

  // The process's manager still renders.
  const int64_t texture = manager().RenderRegisterScene2(0, 0, 12, 0);
  ASSERT_GT(texture, 0);
  Frame frame;
  EXPECT_TRUE(WaitForFrame(
      texture, [](const Frame& f) { return Near(f.At(kCanvasWidth / 2, kCanvasHeight / 2), kEmptyColor, 12); },
      &frame));
  EXPECT_TRUE(Unregister(texture));
}

}  // namespace fresh_manager
}  // namespace scenetest
