// Page scenes over the pool, their grid overlays, and the selection of mode,
// layout type and page that puts a scene on the output.
#include <obs.h>

#include <cstring>
#include <set>

#include "scene/source_entry.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

using LayoutScenesTest = SceneTest;

// What one walk over a page scene found. The grid pointer is borrowed from the scene, holds no
// reference, and is the last grid met, so it names the page's overlay only when grids is 1.
struct SceneContents {
  int cameras = 0;
  int grids = 0;
  obs_source_t* grid = nullptr;
};

SceneContents ContentsOf(obs_scene_t* scene) {
  SceneContents contents;
  // The enumeration runs the callback before it returns, so handing it the address of a local is
  // fine. libobs takes a plain function pointer, hence a lambda without captures and the void
  // pointer.
  obs_scene_enum_items(
      scene,
      [](obs_scene_t*, obs_sceneitem_t* item, void* data) {
        auto* c = static_cast<SceneContents*>(data);
        obs_source_t* source = obs_sceneitem_get_source(item);
        const char* id = obs_source_get_id(source);
        if (std::strcmp(id, CORVANE_CAMERA_SOURCE_ID) == 0) ++c->cameras;
        if (std::strcmp(id, CORVANE_GRID_SOURCE_ID) == 0) {
          ++c->grids;
          c->grid = source;
        }
        // True goes on to the next item; false would end the walk and leave the counts short.
        return true;
      },
      &contents);
  return contents;
}

TEST_F(LayoutScenesTest, PoolCountsGiveThePagesOfEveryLayout) {
  // Pools 64, 16, 16: pages = ceil(count / cells).
  const int live_pages[12] = {64, 16, 11, 8, 8, 7, 5, 4, 3, 2, 2, 1};
  // Type 2 has 6 cells: 64 / 6 rounds up to 11 live pages, and 16 / 6 to 3 pages in each of the
  // other modes.
  const int other_pages[12] = {16, 4, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1};
  for (int type = 0; type < 12; ++type) {
    EXPECT_EQ(manager().pageCount(0, type), live_pages[type]) << "live layout " << type;
    EXPECT_EQ(manager().pageCount(1, type), other_pages[type]) << "record layout " << type;
    EXPECT_EQ(manager().pageCount(2, type), other_pages[type]) << "cloud layout " << type;
  }
  // Page ids start at 0, so with 64 pages the id 64 is the first without a scene.
  EXPECT_EQ(manager().GetPageScene(0, 0, 64), nullptr);
  // The std::string makes this a comparison of text; two char pointers would be compared by
  // address. The name carries the cell count, then mode and page.
  EXPECT_EQ(obs_source_get_name(obs_scene_get_source(manager().GetPageScene(2, 0, 10))), std::string("Split6.Scene_0-10"));
  EXPECT_EQ(obs_source_get_name(obs_scene_get_source(manager().GetPageScene(11, 2, 0))), std::string("Split64.Scene_2-0"));

  // Every position sits in its cell of its page.
  obs_sceneitem_t* item = manager().SceneItemAt(0, 2, 62);  // page 10, cell 2 of the 6-cell layout
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(obs_sceneitem_get_source(item), manager().SourceAt(0, 62));
  vec2 pos;
  obs_sceneitem_get_pos(item, &pos);
  // Position 62 is 10 * 6 + 2. The corner of cell 2 lies two thirds across and one third down.
  EXPECT_FLOAT_EQ(pos.x, 2.0f * kCanvasWidth / 3.0f);
  EXPECT_FLOAT_EQ(pos.y, kCanvasHeight / 3.0f);
  // Mode 1 has positions 0 to 15, so 16 is the first one past its pool.
  EXPECT_EQ(manager().SceneItemAt(1, 0, 16), nullptr);
}

TEST_F(LayoutScenesTest, PagesWithTheSameCellCountShareOneGridOverlay) {
  const SceneContents first = ContentsOf(manager().GetPageScene(2, 0, 0));
  const SceneContents second = ContentsOf(manager().GetPageScene(2, 0, 1));
  // Page 10 starts at position 60 and only 60 to 63 are left, so it has four cameras and needs
  // another grid than a full page.
  const SceneContents last = ContentsOf(manager().GetPageScene(2, 0, 10));
  EXPECT_EQ(first.cameras, 6);
  EXPECT_EQ(first.grids, 1);
  EXPECT_EQ(first.grid, second.grid);
  EXPECT_EQ(last.cameras, 4);
  ASSERT_EQ(last.grids, 1);
  EXPECT_NE(last.grid, first.grid);
  EXPECT_STREQ(obs_source_get_name(last.grid), "__shared_scene_grid_2_4");
  EXPECT_STREQ(obs_source_get_name(first.grid), "__shared_scene_grid_2_6");
  const SceneContents record_last = ContentsOf(manager().GetPageScene(2, 1, 2));  // positions 12..15
  EXPECT_EQ(record_last.cameras, 4);
  // The overlay depends on the layout and the number of filled cells, not on the mode: a record
  // page with four cameras holds the very same source as the live one.
  EXPECT_EQ(record_last.grid, last.grid);
}

TEST_F(LayoutScenesTest, PageSelectionMovesTheOutput) {
  ASSERT_EQ(manager().currentMode(), 0);
  manager().SetLayoutType(0, 7);
  EXPECT_EQ(manager().outputSource(), obs_scene_get_source(manager().GetPageScene(7, 0, 0)));

  manager().SetTargetLayoutCurrentPageId(7, 3, 0);
  EXPECT_EQ(manager().outputSource(), obs_scene_get_source(manager().GetPageScene(7, 0, 3)));
  manager().SetTargetLayoutCurrentPageId(7, 16, 0);  // not below 16 pages
  EXPECT_EQ(manager().currentPageOf(0, 7), 3);

  // Page 5 has no scene with 64 live sources: the output empties and stays empty.
  manager().SetTargetLayoutCurrentPageId(7, 5, std::nullopt);  // the current mode
  // The id is stored although live layout 7 has only 64 / 16 = 4 pages: the limit of 16 does not
  // look at the pool.
  EXPECT_EQ(manager().currentPageOf(0, 7), 5);
  EXPECT_EQ(manager().outputSource(), nullptr);
  manager().UpdateCurrMode(0);
  manager().SetLayoutType(0, 1);
  // Layout 1 does have a scene for its page, yet neither choosing the mode again nor changing the
  // layout type fills an emptied output. Only the page selection below does.
  EXPECT_EQ(manager().outputSource(), nullptr);
  manager().SetTargetLayoutCurrentPageId(1, 2, 0);
  EXPECT_EQ(manager().outputSource(), obs_scene_get_source(manager().GetPageScene(1, 0, 2)));

  // Another mode's layout is stored without touching the output.
  manager().SetLayoutType(1, 7);
  EXPECT_EQ(manager().layoutTypeOf(1), 7);
  EXPECT_EQ(manager().outputSource(), obs_scene_get_source(manager().GetPageScene(1, 0, 2)));
  manager().UpdateCurrMode(4);
  manager().UpdateCurrMode(-1);
  // Modes outside the range are ignored, not clamped: 4 and -1 both leave mode 0 selected.
  EXPECT_EQ(manager().currentMode(), 0);

  manager().SetLayoutType(1, 1);
  manager().SetTargetLayoutCurrentPageId(7, 0, 0);
  manager().SetTargetLayoutCurrentPageId(1, 0, 0);
  EXPECT_EQ(manager().outputSource(), obs_scene_get_source(manager().GetPageScene(1, 0, 0)));
}

}  // namespace
}  // namespace scenetest
