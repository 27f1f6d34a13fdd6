// The camera-source pool: one camera source per mode and position, made once and
// kept for the process. A free source shows a placeholder picture and carries its
// free name; binding renames it after a device channel, release makes it free again.
#include <obs.h>
#include <obs.hpp>

#include <algorithm>
#include <array>
#include <cstdio>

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

bool IsMode(int32_t mode) { return mode >= 0 && mode < VideoLayoutManager::kModes; }

std::string FreeName(int32_t mode, int32_t position) {
  char name[48];
  std::snprintf(name, sizeof(name), "%s%d-%d", kFreeSourcePrefix, mode, position);
  return name;
}

// The five placeholder pictures of a new pool source.
obs_data_t* PlaceholderSettings(const std::string& data_path) {
  obs_data_t* settings = obs_data_create();
  obs_data_set_string(settings, "loaddingFrame", (data_path + "loaddingFrame.png").c_str());
  obs_data_set_string(settings, "emptyFrame", (data_path + "empty.png").c_str());
  obs_data_set_string(settings, "disconnectFrame", (data_path + "offline.png").c_str());
  obs_data_set_string(settings, "timeOutFrame", (data_path + "time_out.png").c_str());
  obs_data_set_string(settings, "currentFrame", (data_path + "empty.png").c_str());
  return settings;
}

void RefreshSource(obs_source_t* source) { corvane_source_user_func(source, nullptr, 0, 0, nullptr); }

}  // namespace

obs_source_t* VideoLayoutManager::CreatePoolSource(int32_t mode, int32_t position) {
  const std::string data_path = dataPath_.empty() ? appPath_ + "/data/libobs/" : dataPath_;
  OBSDataAutoRelease settings = PlaceholderSettings(data_path);
  const std::string name = FreeName(mode, position);
  obs_data_set_string(settings, "initName", name.c_str());
  obs_data_set_int(settings, "position_id", position);
  obs_data_set_int(settings, "play_type", mode);
  return obs_source_create(CORVANE_CAMERA_SOURCE_ID, name.c_str(), settings, nullptr);
}

void VideoLayoutManager::BuildPool(int32_t block_count, const std::vector<int32_t>& counts) {
  std::array<int32_t, kModes> wanted{};
  if (counts.size() == kModes) {
    for (int32_t mode = 0; mode < kModes; ++mode) wanted[mode] = std::clamp(counts[mode], 0, kPositions);
  } else {
    const int32_t blocks = std::max(block_count, 0);
    const int64_t count = std::clamp<int64_t>((static_cast<int64_t>(blocks) + 1) * kPoolBlock, kPoolBlock, kPositions);
    wanted.fill(static_cast<int32_t>(count));
  }
  const int32_t start = builtPoolCount_ >= kPoolBlock ? builtPoolCount_ : 0;
  for (int32_t mode = 0; mode < kModes; ++mode) {
    for (int32_t position = start; position < wanted[mode]; ++position) {
      if (sources_[mode][position] == nullptr) sources_[mode][position] = CreatePoolSource(mode, position);
    }
  }
  poolCounts_ = wanted;
  builtPoolCount_ = maxPoolCount_ = *std::max_element(wanted.begin(), wanted.end());
  livePoolCount_ = wanted[0];
}

bool VideoLayoutManager::ExpandLiveSources(int32_t target) {
  if (target < kPoolBlock || target > kPositions || target % kPoolBlock != 0) {
    SCENE_LOG(error, "Invalid live source expansion target: %d", target);
    return false;
  }
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (livePoolCount_ >= target) return true;
  if (livePoolCount_ < kPoolBlock) {
    SCENE_LOG(error, "OBS live source pool is not initialized, current count: %d", livePoolCount_);
    return false;
  }
  for (int32_t position = livePoolCount_; position < target; ++position) {
    if (sources_[0][position] == nullptr) {
      sources_[0][position] = CreatePoolSource(0, position);
      if (sources_[0][position] == nullptr) {
        SCENE_LOG(error, "Failed to create expanded live source at position %d", position);
        return false;
      }
    }
    const int32_t block = position / kPoolBlock;
    if (liveExpansionScenes_[block] == nullptr) {
      char name[64];
      std::snprintf(name, sizeof(name), "LiveExpansion.Source.Scene_%d", block);
      liveExpansionScenes_[block] = obs_scene_create(name);
      if (liveExpansionScenes_[block] == nullptr) {
        SCENE_LOG(error, "Failed to create live expansion source scene for block %d", block);
        return false;
      }
    }
    if (liveExpansionItems_[position] == nullptr) {
      liveExpansionItems_[position] =
          AddToScene(liveExpansionScenes_[block], sources_[0][position], position % kPoolBlock, kLayoutTypes - 1);
      if (liveExpansionItems_[position] == nullptr) {
        SCENE_LOG(error, "Failed to create expanded live source item at position %d", position);
        return false;
      }
    }
  }
  livePoolCount_ = target;
  poolCounts_[0] = target;
  maxPoolCount_ = std::max(maxPoolCount_, target);
  builtPoolCount_ = std::max(builtPoolCount_, target);
  SCENE_LOG(info, "Expanded live source pool to %d", target);
  return true;
}

// The item that shows a pool position in the mode's current layout type, or for
// live positions beyond the page scenes, in the expansion holder scene.
obs_sceneitem_t* VideoLayoutManager::PoolItemLocked(int32_t mode, int32_t position) const {
  obs_sceneitem_t* item = sceneItems_[mode][layoutTypeByMode_[mode]][position];
  if (item == nullptr && mode == 0) item = liveExpansionItems_[position];
  return item;
}

obs_sceneitem_t* VideoLayoutManager::BindPlaySource(const std::string& key, int32_t& position, int32_t mode) {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (maxPoolCount_ <= 0) return nullptr;
  if (mode == -1) mode = currentMode_;
  if (!IsMode(mode)) return nullptr;
  const int32_t wanted_position = std::clamp(position, 0, maxPoolCount_ - 1);
  const std::string wanted_name = std::string(kBoundPrefixes[mode]) + key;
  int32_t begin = 0;
  int32_t end = maxPoolCount_;
  if (mode == 0) {
    begin = wanted_position / kPoolBlock * kPoolBlock;
    end = std::min(begin + kPoolBlock, maxPoolCount_);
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
  if (!IsMode(currentMode_)) return nullptr;
  const int32_t type = layoutTypeByMode_[currentMode_];
  obs_scene_t* scene =
      page < 0 ? CurrentPageSceneLocked(type, currentMode_) : GetPageScene(type, currentMode_, page);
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

void VideoLayoutManager::UpdateSourceFrameStateLocked(obs_source_t* source, int32_t state,
                                                      const std::string& picture) {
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

void VideoLayoutManager::ReleaseVideoSourceAtPosition(int32_t position, int32_t mode, int32_t state,
                                                      const std::string& picture) {
  {
    std::lock_guard<std::mutex> guard(sceneMutex_);
    if (mode == -1) mode = currentMode_;
    if (!IsMode(mode) || position < 0 || position >= maxPoolCount_) return;
  }
  for (int32_t type = 0; type < kLayoutTypes; ++type) (void)ResetSceneItemViewportTransform(mode, type, position);
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (sources_[mode][position] != nullptr) UpdateSourceFrameStateLocked(sources_[mode][position], state, picture);
}

void VideoLayoutManager::SwitchPosition(int32_t mode, int32_t from, int32_t to) {
  if (from == to || !IsMode(mode)) return;
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (from < 0 || to < 0 || from >= maxPoolCount_ || to >= maxPoolCount_) return;
  auto& pool = sources_[mode];
  if (pool[from] == nullptr || pool[to] == nullptr) return;
  std::swap(pool[from], pool[to]);
  for (int32_t type = 0; type < kLayoutTypes; ++type) {
    std::swap(viewportTransforms_[mode][type][from], viewportTransforms_[mode][type][to]);
  }
  OBSDataAutoRelease at_from = obs_source_get_settings(pool[from]);
  OBSDataAutoRelease at_to = obs_source_get_settings(pool[to]);
  const std::string name_from = StringSetting(at_from, "initName");
  const std::string name_to = StringSetting(at_to, "initName");
  if (!name_from.empty() && !name_to.empty()) {
    obs_data_set_string(at_from, "initName", name_to.c_str());
    obs_data_set_string(at_to, "initName", name_from.c_str());
  }
  obs_data_set_int(at_to, "position_id", to);
  obs_data_set_int(at_from, "position_id", from);

  const std::array<int32_t, 2> moved{from, to};
  {
    std::lock_guard<std::mutex> renderers(rendererMapMutex_);
    for (const auto& entry : *renderers_) {
      SceneRenderer& renderer = *entry.second;
      if (renderer.rangeBase < 0 || renderer.mode != mode) continue;
      std::lock_guard<std::mutex> hold(renderer.lock);
      for (int32_t position : moved) {
        const int32_t cell = position - renderer.rangeBase;
        if (cell < 0 || cell >= static_cast<int32_t>(renderer.rangeCellItems.size())) continue;
        obs_sceneitem_t* old = renderer.rangeCellItems[cell];
        obs_sceneitem_t* added = nullptr;
        UpdateSceneAtomically(renderer.scene, [&](obs_scene_t* target) {
          if (old != nullptr) obs_sceneitem_remove(old);
          added = obs_scene_add(target, pool[position]);
          if (added == nullptr) return;
          PlaceItemInCell(added, cell, renderer.layoutType);
          obs_sceneitem_set_locked(added, true);
        });
        renderer.rangeCellItems[cell] = added;
      }
    }
  }

  for (int32_t type = 0; type < kLayoutTypes; ++type) {
    const int32_t cells = CellsOfLayout(type);
    const int32_t pages = (maxPoolCount_ + cells - 1) / cells;
    for (int32_t page = 0; page < pages; ++page) {
      const int32_t first = page * cells;
      auto on_page = [&](int32_t position) { return position >= first && position < first + cells; };
      if (!on_page(from) && !on_page(to)) continue;
      obs_scene_t* scene = GetPageScene(type, mode, page);
      if (scene == nullptr) continue;
      auto& items = sceneItems_[mode][type];
      UpdateSceneAtomically(scene, [&](obs_scene_t* target) {
        for (int32_t position : moved) {
          if (!on_page(position)) continue;
          if (items[position] != nullptr) obs_sceneitem_remove(items[position]);
          items[position] = nullptr;
        }
        for (int32_t position : moved) {
          if (!on_page(position)) continue;
          obs_sceneitem_t* item = obs_scene_add(target, pool[position]);
          items[position] = item;
          if (item == nullptr) continue;
          PlaceItemInCell(item, position % cells, type);
          obs_sceneitem_set_locked(item, true);
        }
      });
    }
  }
}

obs_source_t* VideoLayoutManager::SourceAt(int32_t mode, int32_t position) const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (!IsMode(mode) || position < 0 || position >= kPositions) return nullptr;
  return sources_[mode][position];
}

obs_sceneitem_t* VideoLayoutManager::SceneItemAt(int32_t mode, int32_t layout_type, int32_t position) const {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (!IsMode(mode) || !layout_geometry::IsLayoutType(layout_type) || position < 0 || position >= kPositions) {
    return nullptr;
  }
  return sceneItems_[mode][layout_type][position];
}

}  // namespace player
