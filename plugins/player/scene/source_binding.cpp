// Binding device channels to pool sources: the search for a bound or free source
// of a mode, the release back to a placeholder, and the exchange of two positions
// in the pool, the page scenes, the range scenes and the zoom table.
#include <obs.h>
#include <obs.hpp>

#include <algorithm>
#include <array>

#include "scene/scene_items.h"
#include "scene/scene_log.h"
#include "scene/scene_renderer.h"
#include "scene/source_entry.h"
#include "scene/video_layout_manager.h"

namespace player {

namespace {

constexpr std::array<const char*, VideoLayoutManager::kModes> kBoundPrefixes{"liveplay", "recordplay", "cloudplay"};
// Placeholder pictures by state: empty, time-out, disconnected.
constexpr std::array<const char*, 3> kPlaceholderKeys{"emptyFrame", "timeOutFrame", "disconnectFrame"};

void RefreshSource(obs_source_t* source) { corvane_source_user_func(source, nullptr, 0, 0, nullptr); }

}  // namespace

// The item that shows a pool position in the mode's current layout type, or for
// live positions beyond the page scenes, in the expansion holder scene.
obs_sceneitem_t* VideoLayoutManager::PoolItemLocked(int32_t mode, int32_t position) const {
  obs_sceneitem_t* item = sceneItems_[mode][layoutTypeByMode_[mode]][position];
  if (item == nullptr && mode == 0) item = pool().ExpansionItem(position);
  return item;
}

obs_sceneitem_t* VideoLayoutManager::BindPlaySource(const std::string& key, int32_t& position,
                                                    std::optional<int32_t> wanted_mode) {
  const int32_t max_count = pool().maxCount();
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (max_count <= 0) return nullptr;
  const int32_t mode = wanted_mode.value_or(currentMode_);
  if (!SourcePool::IsMode(mode)) return nullptr;
  const int32_t wanted_position = std::clamp(position, 0, max_count - 1);
  const std::string wanted_name = std::string(kBoundPrefixes[mode]) + key;
  int32_t begin = 0;
  int32_t end = max_count;
  if (mode == 0) {
    begin = wanted_position / kPoolBlock * kPoolBlock;
    end = std::min(begin + kPoolBlock, max_count);
  }
  for (int32_t p = begin; p < end; ++p) {
    obs_sceneitem_t* item = PoolItemLocked(mode, p);
    if (item != nullptr && SourceName(obs_sceneitem_get_source(item)) == wanted_name) {
      position = p;
      return item;
    }
  }
  auto take_if_free = [&](int32_t p) -> obs_sceneitem_t* {
    obs_sceneitem_t* item = PoolItemLocked(mode, p);
    if (item == nullptr || !IsFreeSourceName(SourceName(obs_sceneitem_get_source(item)))) return nullptr;
    obs_source_set_name(obs_sceneitem_get_source(item), wanted_name.c_str());
    position = p;
    return item;
  };
  for (int32_t p = wanted_position; p < end; ++p) {
    if (obs_sceneitem_t* item = take_if_free(p)) return item;
  }
  for (int32_t p = wanted_position - 1; p >= begin; --p) {
    if (obs_sceneitem_t* item = take_if_free(p)) return item;
  }
  return nullptr;
}

obs_sceneitem_t* VideoLayoutManager::FindSceneItemBySource(obs_source_t* source, int32_t page) {
  if (source == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (!SourcePool::IsMode(currentMode_)) return nullptr;
  const int32_t type = layoutTypeByMode_[currentMode_];
  obs_scene_t* scene = page < 0 ? CurrentPageSceneLocked(type, currentMode_) : GetPageScene(type, currentMode_, page);
  obs_sceneitem_t* item = ItemOfSource(scene, source);
  if (item != nullptr) obs_sceneitem_addref(item);
  return item;
}

void VideoLayoutManager::UpdateSourceFrameState(obs_source_t* source, int32_t, int32_t state,
                                                const std::string& picture) {
  if (source == nullptr) return;
  std::lock_guard<std::mutex> guard(sceneMutex_);
  UpdateSourceFrameStateLocked(source, state, picture);
}

void VideoLayoutManager::UpdateSourceFrameStateLocked(obs_source_t* source, int32_t state, const std::string& picture) {
  OBSDataAutoRelease settings = obs_source_get_settings(source);
  const std::string init_name = StringSetting(settings, "initName");
  obs_source_set_name(source, init_name.c_str());
  const bool placeholder = state >= 0 && state < static_cast<int32_t>(kPlaceholderKeys.size());
  if (placeholder) {
    obs_data_set_string(settings, "currentFrame", StringSetting(settings, kPlaceholderKeys[state]).c_str());
  }
  obs_data_set_int(settings, "client_pid", 0);
  obs_data_set_int(settings, "sensor_id", 0);
  obs_data_set_int(settings, "croped_per", 0);
  if (placeholder) RefreshSource(source);
  if (!picture.empty()) {
    obs_data_set_string(settings, "currentFrame", picture.c_str());
    RefreshSource(source);
  }
}

void VideoLayoutManager::ReleaseVideoSourceAtPosition(int32_t position, std::optional<int32_t> wanted_mode,
                                                      int32_t state, const std::string& picture) {
  int32_t mode = 0;
  {
    std::lock_guard<std::mutex> guard(sceneMutex_);
    mode = wanted_mode.value_or(currentMode_);
  }
  if (!SourcePool::IsMode(mode) || position < 0 || position >= pool().maxCount()) return;
  for (int32_t type = 0; type < kLayoutTypes; ++type) (void)ResetSceneItemViewportTransform(mode, type, position);
  obs_source_t* source = pool().At(mode, position);
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (source != nullptr) UpdateSourceFrameStateLocked(source, state, picture);
}

void VideoLayoutManager::SwitchPosition(int32_t mode, int32_t from, int32_t to) {
  if (from == to || !SourcePool::IsMode(mode)) return;
  const int32_t max_count = pool().maxCount();
  if (from < 0 || to < 0 || from >= max_count || to >= max_count) return;
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (!pool().Swap(mode, from, to)) return;
  viewports_.Swap(mode, from, to);
  const std::array<int32_t, 2> moved{from, to};
  ReplaceRangeItems(mode, moved);
  ReplacePageItems(mode, moved);
}

// Range scenes show pool positions in their own cells: the moved positions get
// their new sources.
void VideoLayoutManager::ReplaceRangeItems(int32_t mode, const std::array<int32_t, 2>& moved) {
  textures_.ForEach([&](SceneRenderer& renderer) {
    if (renderer.rangeBase < 0 || renderer.mode != mode) return;
    std::lock_guard<std::mutex> hold(renderer.lock);
    for (int32_t position : moved) {
      const int32_t cell = position - renderer.rangeBase;
      if (cell < 0 || cell >= static_cast<int32_t>(renderer.rangeCellItems.size())) continue;
      obs_sceneitem_t* old = renderer.rangeCellItems[cell];
      obs_source_t* source = pool().At(mode, position);
      layout_geometry::Rect rect;
      obs_sceneitem_t* added = nullptr;
      if (!GetCellRect(renderer.layoutType, cell, &rect)) continue;
      UpdateSceneAtomically(renderer.scene, [&](obs_scene_t* target) {
        if (old != nullptr) obs_sceneitem_remove(old);
        added = obs_scene_add(target, source);
        if (added == nullptr) return;
        PlaceItemInCell(added, rect);
        obs_sceneitem_set_locked(added, true);
      });
      renderer.rangeCellItems[cell] = added;
    }
  });
}

// Under the scene lock.
void VideoLayoutManager::ReplacePageItems(int32_t mode, const std::array<int32_t, 2>& moved) {
  const int32_t max_count = pool().maxCount();
  const std::array<obs_source_t*, 2> sources{pool().At(mode, moved[0]), pool().At(mode, moved[1])};
  for (int32_t type = 0; type < kLayoutTypes; ++type) {
    const int32_t cells = CellsOfLayout(type);
    const int32_t pages = (max_count + cells - 1) / cells;
    for (int32_t page = 0; page < pages; ++page) {
      const int32_t first = page * cells;
      auto on_page = [&](int32_t position) { return position >= first && position < first + cells; };
      if (!on_page(moved[0]) && !on_page(moved[1])) continue;
      obs_scene_t* scene = GetPageScene(type, mode, page);
      if (scene == nullptr) continue;
      auto& items = sceneItems_[mode][type];
      UpdateSceneAtomically(scene, [&](obs_scene_t* target) {
        for (int32_t position : moved) {
          if (!on_page(position)) continue;
          if (items[position] != nullptr) obs_sceneitem_remove(items[position]);
          items[position] = nullptr;
        }
        for (size_t i = 0; i < moved.size(); ++i) {
          const int32_t position = moved[i];
          if (!on_page(position)) continue;
          obs_sceneitem_t* item = obs_scene_add(target, sources[i]);
          items[position] = item;
          if (item == nullptr) continue;
          PlaceItemInCell(item, cellRects_[type][position % cells]);
          obs_sceneitem_set_locked(item, true);
        }
      });
    }
  }
}

}  // namespace player
