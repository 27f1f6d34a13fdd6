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
constexpr int64_t kGridDrawType = 1;

bool IsMode(int32_t mode) { return mode >= 0 && mode < VideoLayoutManager::kModes; }

std::string PageSceneName(int32_t layout_type, int32_t mode, int32_t page) {
  char name[64];
  std::snprintf(name, sizeof(name), "Split%d.Scene_%d-%d", VideoLayoutManager::CellsOfLayout(layout_type), mode,
                page);
  return name;
}

// The box transform and size of every camera-source item of a scene: the unit
// square scaled to the item's bounds and moved to its position.
struct CellTransforms {
  std::vector<float> boxes;
  std::vector<float> scales;
  uint32_t count = 0;
};

CellTransforms CollectCellTransforms(obs_scene_t* scene) {
  CellTransforms cells;
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    if (!SourceHasType(obs_sceneitem_get_source(item), CORVANE_CAMERA_SOURCE_ID)) continue;
    obs_transform_info info;
    obs_sceneitem_get_info(item, &info);
    matrix4 box;
    matrix4_identity(&box);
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

void VideoLayoutManager::BuildCellRects(int32_t width, int32_t height) {
  for (int type = 0; type < kLayoutTypes; ++type) {
    for (int cell = 0; cell < CellsOfLayout(type); ++cell) {
      // Every type and cell of these loops is valid.
      (void)layout_geometry::CellRect(type, cell, static_cast<float>(width), static_cast<float>(height),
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

obs_scene_t* VideoLayoutManager::GetPageScene(int32_t layout_type, int32_t mode, int64_t page) const {
  if (!layout_geometry::IsLayoutType(layout_type) || !IsMode(mode) || page < 0) return nullptr;
  const std::vector<obs_scene_t*>& pages = pageScenes_[layout_type][mode];
  return page < static_cast<int64_t>(pages.size()) ? pages[page] : nullptr;
}

obs_scene_t* VideoLayoutManager::GetCurrentPageScene(int32_t layout_type, int32_t mode) {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return CurrentPageSceneLocked(layout_type, mode);
}

obs_scene_t* VideoLayoutManager::CurrentPageSceneLocked(int32_t layout_type, int32_t mode) {
  if (mode == -1) mode = currentMode_;
  if (!IsMode(mode) || !layout_geometry::IsLayoutType(layout_type)) return nullptr;
  int32_t& page = currentPage_[mode][layout_type];
  if (page >= layout_geometry::PagesOfLayout(layout_type)) page = 0;
  return GetPageScene(layout_type, mode, page);
}

void VideoLayoutManager::PlaceItemInCell(obs_sceneitem_t* item, int32_t cell, int32_t layout_type) const {
  if (item == nullptr || layout_type == -1) return;
  if (layout_type >= kLayoutTypes) layout_type = layoutTypeByMode_[std::clamp(currentMode_, 0, kSelectableModes - 1)];
  layout_geometry::Rect rect;
  if (!GetCellRect(layout_type, cell, &rect)) return;
  obs_transform_info info{};
  info.pos.x = rect.x;
  info.pos.y = rect.y;
  info.rot = 0.0f;
  info.scale.x = 1.0f;
  info.scale.y = 1.0f;
  info.alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
  info.bounds_type = OBS_BOUNDS_SCALE_INNER;
  info.bounds_alignment = OBS_ALIGN_CENTER;
  info.bounds.x = rect.w;
  info.bounds.y = rect.h;
  obs_sceneitem_set_info(item, &info);
}

obs_sceneitem_t* VideoLayoutManager::AddToScene(obs_scene_t* scene, obs_source_t* source, int32_t cell,
                                                int32_t layout_type) const {
  obs_sceneitem_t* item = nullptr;
  if (scene == nullptr || source == nullptr) return nullptr;
  UpdateSceneAtomically(scene, [&](obs_scene_t* target) {
    item = obs_scene_add(target, source);
    if (item == nullptr) return;
    PlaceItemInCell(item, cell, layout_type);
    obs_sceneitem_set_locked(item, true);
  });
  return item;
}

void VideoLayoutManager::BuildScenes(int32_t block_count, const std::vector<int32_t>& counts) {
  BuildPool(block_count, counts);
  if (singleItemScene_ == nullptr) singleItemScene_ = obs_scene_create("single_item_scene");
  for (int32_t mode = 0; mode < kModes; ++mode) {
    const int32_t count = poolCounts_[mode];
    for (int32_t type = 0; type < kLayoutTypes; ++type) {
      const int32_t cells = CellsOfLayout(type);
      std::vector<obs_scene_t*>& pages = pageScenes_[type][mode];
      pages.resize(layout_geometry::PagesOfLayout(type), nullptr);
      const int32_t used_pages = std::min<int32_t>((count + cells - 1) / cells, static_cast<int32_t>(pages.size()));
      for (int32_t page = 0; page < used_pages; ++page) {
        if (pages[page] != nullptr) continue;
        obs_scene_t* scene = obs_scene_create(PageSceneName(type, mode, page).c_str());
        pages[page] = scene;
        if (scene == nullptr) continue;
        const int32_t first = page * cells;
        const int32_t held = std::min(count - first, cells);
        UpdateSceneAtomically(scene, [this, mode, type, first, held](obs_scene_t* target) {
          for (int32_t cell = 0; cell < held; ++cell) {
            obs_sceneitem_t* item = obs_scene_add(target, sources_[mode][first + cell]);
            sceneItems_[mode][type][first + cell] = item;
            if (item == nullptr) continue;
            PlaceItemInCell(item, cell, type);
            obs_sceneitem_set_locked(item, true);
          }
        });
        if (held > 0) EnsureGridOverlay(scene, type, type == 0 ? 1 : held);
      }
    }
  }
}

void VideoLayoutManager::EnsureGridOverlay(obs_scene_t* scene, int32_t layout_type, int32_t cells) {
  if (scene == nullptr || cells <= 0) return;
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

obs_source_t* VideoLayoutManager::GetSharedGridSource(obs_scene_t* scene, int32_t layout_type, int32_t cells) {
  const std::string key = std::to_string(layout_type) + "#" + std::to_string(cells);
  std::lock_guard<std::mutex> guard(gridMutex_);
  const auto found = sharedGridSources_.find(key);
  if (found != sharedGridSources_.end()) return found->second;
  OBSDataAutoRelease settings = obs_data_create();
  obs_data_set_int(settings, "width", canvas_.width);
  obs_data_set_int(settings, "heigh", canvas_.height);
  obs_data_set_int(settings, "color", kGridColor);
  obs_data_set_int(settings, "draw_type", kGridDrawType);
  const std::string name = "__shared_scene_grid_" + std::to_string(layout_type) + "_" + std::to_string(cells);
  obs_source_t* grid = obs_source_create(CORVANE_GRID_SOURCE_ID, name.c_str(), settings, nullptr);
  if (grid == nullptr) return nullptr;
  const CellTransforms transforms = CollectCellTransforms(scene);
  const corvane_grid_desc description{transforms.boxes.data(), transforms.scales.data(), transforms.count,
                                      static_cast<float>(dpi_), unitBox_};
  corvane_source_user_func(grid, &description, transforms.count, 0, nullptr);
  sharedGridSources_[key] = grid;
  return grid;
}

// Makes `source` (may be null) the current scene in place of the one before: it
// holds a showing reference. No output channel is involved: a scene on an output
// channel would be drawn at canvas size on every tick although nothing reads
// that drawing; the scene textures draw what is shown.
void VideoLayoutManager::ShowOutputLocked(obs_source_t* source) {
  obs_source_t* old = outputSource_;
  if (old != nullptr) obs_source_dec_showing(old);
  if (source != nullptr) obs_source_inc_showing(source);
  outputSource_ = source;
}

// Only a source that is on the output is replaced; an empty output stays empty
// until a page change finds a scene.
void VideoLayoutManager::UpdateOutputLocked(int32_t mode) {
  if (!IsMode(mode)) return;
  obs_scene_t* scene = CurrentPageSceneLocked(layoutTypeByMode_[mode], mode);
  obs_source_t* next = scene != nullptr ? obs_scene_get_source(scene) : nullptr;
  obs_source_t* old = outputSource_;
  if (old != nullptr && next != nullptr && next != old) ShowOutputLocked(next);
}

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
  UpdateOutputLocked(currentMode_);
}

void VideoLayoutManager::SetTargetLayoutCurrentPageId(int32_t layout_type, int32_t page, int32_t mode) {
  SCENE_LOG(info, "SetTargetLayoutCurrentPageId(%d,%d,%d)", layout_type, page, mode);
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (mode == -1) mode = currentMode_;
  // Mode 3 has no pages.
  if (!IsMode(mode) || !layout_geometry::IsLayoutType(layout_type)) return;
  if (page < 0 || page >= layout_geometry::PagesOfLayout(layout_type)) return;
  if (currentPage_[mode][layout_type] == page) return;
  currentPage_[mode][layout_type] = page;
  if (mode != currentMode_ || layout_type != layoutTypeByMode_[mode]) return;
  obs_scene_t* scene = CurrentPageSceneLocked(layout_type, mode);
  {
    std::lock_guard<std::mutex> renderers(rendererMapMutex_);
    for (const auto& entry : *renderers_) {
      SceneRenderer& renderer = *entry.second;
      if (!renderer.followsCurrentPage || renderer.mode != mode || renderer.layoutType != layout_type) continue;
      std::lock_guard<std::mutex> hold(renderer.lock);
      if (scene != nullptr && scene != renderer.scene) {
        renderer.scene = scene;
        SCENE_LOG(info, "Updated scene renderer scene reference");
      }
    }
  }
  obs_source_t* next = scene != nullptr ? obs_scene_get_source(scene) : nullptr;
  if (next != outputSource_) {
    ShowOutputLocked(next);
    SCENE_LOG(info, "Updated current source reference");
  }
}

int32_t VideoLayoutManager::currentMode() const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return currentMode_;
}

int32_t VideoLayoutManager::layoutTypeOf(int32_t mode) const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return mode >= 0 && mode < kSelectableModes ? layoutTypeByMode_[mode] : -1;
}

int32_t VideoLayoutManager::currentPageOf(int32_t mode, int32_t layout_type) const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return IsMode(mode) && layout_geometry::IsLayoutType(layout_type) ? currentPage_[mode][layout_type] : -1;
}

int32_t VideoLayoutManager::pageCount(int32_t mode, int32_t layout_type) const {
  if (!IsMode(mode) || !layout_geometry::IsLayoutType(layout_type)) return 0;
  const std::vector<obs_scene_t*>& pages = pageScenes_[layout_type][mode];
  return static_cast<int32_t>(std::count_if(pages.begin(), pages.end(), [](obs_scene_t* s) { return s != nullptr; }));
}

}  // namespace player
