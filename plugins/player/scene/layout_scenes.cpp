// Layouts and page scenes: cell rectangles from the shared geometry table, the
// page scenes of every mode, layout type and page over the pool, the shared grid
// overlays, and the selection of mode, layout type and page that decides which
// scene is on the compositor's output.
#include <graphics/matrix4.h>
#include <obs.h>
#include <obs.hpp>

#include <algorithm>
#include <cstdio>

#include "scene/scene_items.h"
#include "scene/scene_log.h"
#include "scene/scene_renderer.h"
#include "scene/source_entry.h"
#include "scene/video_layout_manager.h"

namespace player {

namespace {

constexpr uint32_t kGridColor = 0xFF7F7F7F;
// Has to equal kDrawCellBorders of the grid source, or the overlays draw nothing.
constexpr int64_t kGridDrawType = 1;

bool IsMode(int32_t mode) { return SourcePool::IsMode(mode); }

// The first number is the cell count, not the layout type: type 2 (six cells), mode 0, page 3
// gives "Split6.Scene_0-3". No two layout types have the same count, so the names stay distinct.
std::string PageSceneName(int32_t layout_type, int32_t mode, int32_t page) {
  char name[64];
  std::snprintf(name, sizeof(name), "Split%d.Scene_%d-%d", VideoLayoutManager::CellsOfLayout(layout_type), mode, page);
  return name;
}

// The box transform and size of every camera-source item of a scene: the unit
// square scaled to the item's bounds and moved to its position.
struct CellTransforms {
  // Sixteen floats a cell here and two in `scales`, the strides by which GridSource::Describe
  // steps through them.
  std::vector<float> boxes;
  std::vector<float> scales;
  uint32_t count = 0;
};

// Reads the placement back from the scene items, so the cameras must have been put in their cells
// before. Other items, such as an overlay, are skipped.
CellTransforms CollectCellTransforms(obs_scene_t* scene) {
  CellTransforms cells;
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    if (!SourceHasType(obs_sceneitem_get_source(item), CORVANE_CAMERA_SOURCE_ID)) continue;
    obs_transform_info info;
    obs_sceneitem_get_info(item, &info);
    matrix4 box;
    matrix4_identity(&box);
    // Scale first, then move. The other way round the position would be multiplied by the size as
    // well: x = 960 with a width of 960 would end up at 921600.
    matrix4_scale3f(&box, &box, info.bounds.x, info.bounds.y, 1.0f);
    matrix4_translate3f(&box, &box, info.pos.x, info.pos.y, 0.0f);
    const float* values = reinterpret_cast<const float*>(&box);
    cells.boxes.insert(cells.boxes.end(), values, values + 16);
    cells.scales.push_back(info.bounds.x);
    cells.scales.push_back(info.bounds.y);
    ++cells.count;
  }
  return cells;
}

}  // namespace

// Fills the table that GetCellRect and BuildScenes read, so it has to run before them. On a 1920 ×
// 1080 canvas the small cells of type 2 are 640 × 360: its cell 0 becomes 1280 × 720 at the
// origin, its cell 5 starts at (1280, 720).
void VideoLayoutManager::BuildCellRects() {
  for (int type = 0; type < kLayoutTypes; ++type) {
    for (int cell = 0; cell < CellsOfLayout(type); ++cell) {
      // Every type and cell of these loops is valid.
      (void)layout_geometry::CellRect(type, cell, static_cast<float>(canvas_.width), static_cast<float>(canvas_.height),
                                      &cellRects_[type][cell]);
    }
  }
}

bool VideoLayoutManager::GetCellRect(int32_t layout_type, int32_t cell, layout_geometry::Rect* out) const {
  if (out == nullptr || !layout_geometry::IsLayoutType(layout_type) || cell < 0 || cell >= CellsOfLayout(layout_type)) {
    return false;
  }
  *out = cellRects_[layout_type][cell];
  return true;
}

// The scene is lent, its reference stays in pageScenes_. Null also stands for a valid page that
// has no scene because no camera falls on it. Takes no lock, since CurrentPageSceneLocked calls it
// with sceneMutex_ already held and that mutex cannot be taken twice.
obs_scene_t* VideoLayoutManager::GetPageScene(int32_t layout_type, int32_t mode, int64_t page) const {
  if (!layout_geometry::IsLayoutType(layout_type) || !IsMode(mode) || page < 0) return nullptr;
  const std::vector<OBSSceneAutoRelease>& pages = pageScenes_[layout_type][mode];
  return page < static_cast<int64_t>(pages.size()) ? pages[page].Get() : nullptr;
}

obs_scene_t* VideoLayoutManager::GetCurrentPageScene(int32_t layout_type, std::optional<int32_t> mode) {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return CurrentPageSceneLocked(layout_type, mode.value_or(currentMode_));
}

// The caller holds sceneMutex_.
obs_scene_t* VideoLayoutManager::CurrentPageSceneLocked(int32_t layout_type, int32_t mode) {
  if (!IsMode(mode) || !layout_geometry::IsLayoutType(layout_type)) return nullptr;
  // A reference, so that the fall back to page 0 below is stored and not just used for this call.
  int32_t& page = currentPage_[mode][layout_type];
  if (page >= layout_geometry::PagesOfLayout(layout_type)) page = 0;
  return GetPageScene(layout_type, mode, page);
}

obs_sceneitem_t* VideoLayoutManager::AddToScene(obs_scene_t* scene, obs_source_t* source, int32_t cell,
                                                int32_t layout_type) const {
  layout_geometry::Rect rect;
  if (!GetCellRect(layout_type, cell, &rect)) return nullptr;
  return AddPlacedItem(scene, source, rect);
}

// Can be run again: it creates the page scenes that are missing and leaves a page that has one as
// it is. sceneMutex_ is held throughout and GetSharedGridSource takes gridMutex_ inside it, so
// code holding gridMutex_ must not go on to take sceneMutex_.
void VideoLayoutManager::BuildScenes() {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (singleItemScene_ == nullptr) singleItemScene_ = obs_scene_create("single_item_scene");
  for (int32_t mode = 0; mode < kModes; ++mode) {
    const int32_t count = pool().countOf(mode);
    for (int32_t type = 0; type < kLayoutTypes; ++type) {
      const int32_t cells = CellsOfLayout(type);
      std::vector<OBSSceneAutoRelease>& pages = pageScenes_[type][mode];
      pages.resize(layout_geometry::PagesOfLayout(type));
      // Rounded up: 10 cameras on pages of 4 cells need (10 + 3) / 4 = 3 pages. The vector keeps
      // its full 64 slots, and those without a camera stay null.
      const int32_t used_pages = std::min<int32_t>((count + cells - 1) / cells, static_cast<int32_t>(pages.size()));
      for (int32_t page = 0; page < used_pages; ++page) {
        if (pages[page] != nullptr) continue;
        pages[page] = obs_scene_create(PageSceneName(type, mode, page).c_str());
        obs_scene_t* scene = pages[page];
        if (scene == nullptr) continue;
        const int32_t first = page * cells;
        // The last page may be partly filled: with 10 cameras and 4 cells, page 2 starts at
        // position 8 and holds 2.
        const int32_t held = std::min(count - first, cells);
        std::vector<obs_source_t*> sources;
        for (int32_t cell = 0; cell < held; ++cell) sources.push_back(pool().At(mode, first + cell));
        UpdateSceneAtomically(scene, [&](obs_scene_t* target) {
          for (int32_t cell = 0; cell < held; ++cell) {
            obs_sceneitem_t* item = obs_scene_add(target, sources[cell]);
            // Indexed by the position within the mode, not by the cell. A failed add is stored as
            // null, which SceneItemAt then returns. The item belongs to the scene; no reference is
            // taken here.
            sceneItems_[mode][type][first + cell] = item;
            if (item == nullptr) continue;
            PlaceItemInCell(item, cellRects_[type][cell]);
            obs_sceneitem_set_locked(item, true);
          }
        });
        // Has to follow the update above: the overlay is described from the placed items, and the
        // item added last is drawn on top.
        if (held > 0) EnsureGridOverlay(scene, type, type == 0 ? 1 : held);
      }
    }
  }
}

void VideoLayoutManager::EnsureGridOverlay(obs_scene_t* scene, int32_t layout_type, int32_t cells) {
  if (scene == nullptr || cells <= 0) return;
  // A scene that already has a grid keeps it, so a second call adds no second overlay.
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    if (SourceHasType(obs_sceneitem_get_source(item), CORVANE_GRID_SOURCE_ID)) return;
  }
  obs_source_t* grid = GetSharedGridSource(scene, layout_type, cells);
  if (grid == nullptr) return;
  UpdateSceneAtomically(scene, [&](obs_scene_t* target) {
    obs_sceneitem_t* item = obs_scene_add(target, grid);
    if (item != nullptr) obs_sceneitem_set_locked(item, true);
  });
}

// One grid source serves all pages with the same layout type and number of filled cells. That
// works because pages are filled from cell 0 on, so equal counts mean equal rectangles; a full 2 ×
// 2 page uses "1#4", a last page with two cameras "1#2". The first scene to ask supplies the
// geometry. The result is lent: gridSources_ holds the reference.
obs_source_t* VideoLayoutManager::GetSharedGridSource(obs_scene_t* scene, int32_t layout_type, int32_t cells) {
  const std::string key = std::to_string(layout_type) + "#" + std::to_string(cells);
  std::lock_guard<std::mutex> guard(gridMutex_);
  const auto found = gridSources_.find(key);
  if (found != gridSources_.end()) return found->second;
  OBSDataAutoRelease settings = obs_data_create();
  obs_data_set_int(settings, "width", canvas_.width);
  obs_data_set_int(settings, "heigh", canvas_.height);
  obs_data_set_int(settings, "color", kGridColor);
  obs_data_set_int(settings, "draw_type", kGridDrawType);
  const std::string name = "__shared_scene_grid_" + std::to_string(layout_type) + "_" + std::to_string(cells);
  OBSSourceAutoRelease grid = obs_source_create(CORVANE_GRID_SOURCE_ID, name.c_str(), settings, nullptr);
  // Nothing is stored on failure, so the next page that needs this grid tries again.
  if (grid == nullptr) return nullptr;
  const CellTransforms transforms = CollectCellTransforms(scene);
  // Only points into `transforms`, which must live until the call below returns; the grid source
  // copies the numbers out.
  const corvane_grid_desc description{transforms.boxes.data(), transforms.scales.data(), transforms.count,
                                      static_cast<float>(dpi_), start_.unitBox()};
  corvane_source_user_func(grid, &description, transforms.count, 0, nullptr);
  // Taken before the move, after which `grid` no longer holds the source.
  obs_source_t* shared = grid;
  gridSources_[key] = std::move(grid);
  return shared;
}

// Only a source that is on the output is replaced; an empty output stays empty
// until a page change finds a scene. No output channel is involved: a scene on an
// output channel would be drawn at canvas size on every tick although nothing
// reads that drawing; the current scene holds a showing reference instead.
void VideoLayoutManager::UpdateOutputLocked(int32_t mode) {
  // A mode that can be selected but has no pages stops here, and the scene shown last stays on the
  // output.
  if (!IsMode(mode)) return;
  obs_scene_t* scene = CurrentPageSceneLocked(layoutTypeByMode_[mode], mode);
  obs_source_t* next = scene != nullptr ? obs_scene_get_source(scene) : nullptr;
  obs_source_t* old = output_.get();
  if (old != nullptr && next != nullptr && next != old) {
    output_.Set(next);
    outputSource_ = next;
  }
}

// The mode is stored even when the output cannot follow it, so later calls without a mode of their
// own already use the new one.
void VideoLayoutManager::UpdateCurrMode(int32_t mode) {
  if (mode < 0 || mode >= kSelectableModes) return;
  std::lock_guard<std::mutex> guard(sceneMutex_);
  currentMode_ = mode;
  UpdateOutputLocked(mode);
}

void VideoLayoutManager::SetLayoutType(int32_t mode, int32_t layout_type) {
  if (mode < 0 || mode >= kSelectableModes || !layout_geometry::IsLayoutType(layout_type)) return;
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (layoutTypeByMode_[mode] == layout_type) return;
  layoutTypeByMode_[mode] = layout_type;
  // Refreshes the current mode, not the one passed in: a new layout type for another mode is just
  // remembered until UpdateCurrMode selects that mode.
  UpdateOutputLocked(currentMode_);
}

// Remembers the page for its mode and layout type. Only when that pair is the one being shown does
// it also move the renderers that follow the current page, and then the output.
void VideoLayoutManager::SetTargetLayoutCurrentPageId(int32_t layout_type, int32_t page,
                                                      std::optional<int32_t> wanted_mode) {
  SCENE_LOG(info, "SetTargetLayoutCurrentPageId(%d,%d,%d)", layout_type, page, wanted_mode.value_or(-1));
  std::lock_guard<std::mutex> guard(sceneMutex_);
  const int32_t mode = wanted_mode.value_or(currentMode_);
  // Mode 3 has no pages.
  if (!IsMode(mode) || !layout_geometry::IsLayoutType(layout_type)) return;
  // Checked against the pages a layout type can have, not those with a scene: with 10 cameras on 2
  // × 2 pages, 0 to 63 are accepted although only 0 to 2 have one.
  if (page < 0 || page >= layout_geometry::PagesOfLayout(layout_type)) return;
  if (currentPage_[mode][layout_type] == page) return;
  currentPage_[mode][layout_type] = page;
  if (mode != currentMode_ || layout_type != layoutTypeByMode_[mode]) return;
  obs_scene_t* scene = CurrentPageSceneLocked(layout_type, mode);
  textures_.ForEach([&](SceneRenderer& renderer) {
    if (!renderer.followsCurrentPage || renderer.mode != mode || renderer.layoutType != layout_type) return;
    // Taken while sceneMutex_ is held, so code that holds a renderer's lock must not wait for
    // sceneMutex_, or the two threads could block each other.
    std::lock_guard<std::mutex> hold(renderer.lock);
    if (scene != nullptr && scene != renderer.scene) {
      renderer.scene = scene;
      textures_.PassAtOnce(renderer.textureId);
      SCENE_LOG(info, "Updated scene renderer scene reference");
    }
  });
  // Null for a page without a scene. The output is then emptied, while the renderers above keep
  // the scene they had. Unlike UpdateOutputLocked, this also fills an empty output.
  obs_source_t* next = scene != nullptr ? obs_scene_get_source(scene) : nullptr;
  if (next != output_.get()) {
    output_.Set(next);
    outputSource_ = next;
    SCENE_LOG(info, "Updated current source reference");
  }
}

int32_t VideoLayoutManager::currentMode() const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return currentMode_;
}

// Tests against kSelectableModes and not IsMode, because a mode without pages still has a layout
// type. -1 means no such mode.
int32_t VideoLayoutManager::layoutTypeOf(int32_t mode) const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return mode >= 0 && mode < kSelectableModes ? layoutTypeByMode_[mode] : -1;
}

int32_t VideoLayoutManager::currentPageOf(int32_t mode, int32_t layout_type) const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return IsMode(mode) && layout_geometry::IsLayoutType(layout_type) ? currentPage_[mode][layout_type] : -1;
}

// Counts the scenes that exist, not the pages the layout type allows: 3 and not 64 for 10 cameras
// on 2 × 2 pages.
int32_t VideoLayoutManager::pageCount(int32_t mode, int32_t layout_type) const {
  if (!IsMode(mode) || !layout_geometry::IsLayoutType(layout_type)) return 0;
  std::lock_guard<std::mutex> guard(sceneMutex_);
  const std::vector<OBSSceneAutoRelease>& pages = pageScenes_[layout_type][mode];
  return static_cast<int32_t>(
      std::count_if(pages.begin(), pages.end(), [](const OBSSceneAutoRelease& s) { return s != nullptr; }));
}

// The position counts through all pages of the mode: on 2 × 2 pages position 9 is cell 1 of page
// 2. Null when no item was added there.
obs_sceneitem_t* VideoLayoutManager::SceneItemAt(int32_t mode, int32_t layout_type, int32_t position) const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (!IsMode(mode) || !layout_geometry::IsLayoutType(layout_type) || position < 0 || position >= kPositions) {
    return nullptr;
  }
  return sceneItems_[mode][layout_type][position];
}

}  // namespace player
