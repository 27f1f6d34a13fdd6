#include "scene/source_pool.h"

#include <obs.h>

#include <algorithm>
#include <cstdio>

#include "scene/scene_items.h"
#include "scene/scene_log.h"
#include "scene/source_entry.h"

namespace player {

namespace {

std::string FreeName(int32_t mode, int32_t position) {
  char name[48];
  std::snprintf(name, sizeof(name), "%s%d-%d", kFreeSourcePrefix, mode, position);
  return name;
}

// The five placeholder pictures of a new pool source.
OBSDataAutoRelease PlaceholderSettings(const std::string& data_path) {
  OBSDataAutoRelease settings = obs_data_create();
  obs_data_set_string(settings, "loaddingFrame", (data_path + "loaddingFrame.png").c_str());
  obs_data_set_string(settings, "emptyFrame", (data_path + "empty.png").c_str());
  obs_data_set_string(settings, "disconnectFrame", (data_path + "offline.png").c_str());
  obs_data_set_string(settings, "timeOutFrame", (data_path + "time_out.png").c_str());
  obs_data_set_string(settings, "currentFrame", (data_path + "empty.png").c_str());
  return settings;
}

}  // namespace

OBSSourceAutoRelease SourcePool::MakeSource(int32_t mode, int32_t position) const {
  OBSDataAutoRelease settings = PlaceholderSettings(dataPath_);
  const std::string name = FreeName(mode, position);
  obs_data_set_string(settings, "initName", name.c_str());
  obs_data_set_int(settings, "position_id", position);
  obs_data_set_int(settings, "play_type", mode);
  return obs_source_create(CORVANE_CAMERA_SOURCE_ID, name.c_str(), settings, nullptr);
}

void SourcePool::Build(const std::string& data_path, float canvas_width, float canvas_height, int32_t block_count,
                       const std::vector<int32_t>& counts) {
  std::array<int32_t, kModes> wanted{};
  if (counts.size() == kModes) {
    for (int32_t mode = 0; mode < kModes; ++mode) wanted[mode] = std::clamp(counts[mode], 0, kPositions);
  } else {
    const int32_t blocks = std::max(block_count, 0);
    const int64_t count = std::clamp<int64_t>((static_cast<int64_t>(blocks) + 1) * kPoolBlock, kPoolBlock, kPositions);
    wanted.fill(static_cast<int32_t>(count));
  }
  std::lock_guard<std::mutex> guard(mutex_);
  dataPath_ = data_path;
  canvasWidth_ = canvas_width;
  canvasHeight_ = canvas_height;
  const int32_t start = builtCount_ >= kPoolBlock ? builtCount_ : 0;
  for (int32_t mode = 0; mode < kModes; ++mode) {
    for (int32_t position = start; position < wanted[mode]; ++position) {
      if (sources_[mode][position] == nullptr) sources_[mode][position] = MakeSource(mode, position);
    }
  }
  counts_ = wanted;
  builtCount_ = maxCount_ = *std::max_element(wanted.begin(), wanted.end());
}

bool SourcePool::ExpandLive(int32_t target) {
  if (target < kPoolBlock || target > kPositions || target % kPoolBlock != 0) {
    SCENE_LOG(error, "Invalid live source expansion target: %d", target);
    return false;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  if (counts_[0] >= target) return true;
  if (counts_[0] < kPoolBlock) {
    SCENE_LOG(error, "OBS live source pool is not initialized, current count: %d", counts_[0]);
    return false;
  }
  const int32_t holder_type = layout_geometry::kLayoutCount - 1;
  for (int32_t position = counts_[0]; position < target; ++position) {
    if (sources_[0][position] == nullptr) {
      sources_[0][position] = MakeSource(0, position);
      if (sources_[0][position] == nullptr) {
        SCENE_LOG(error, "Failed to create expanded live source at position %d", position);
        return false;
      }
    }
    const int32_t block = position / kPoolBlock;
    if (expansionScenes_[block] == nullptr) {
      char name[64];
      std::snprintf(name, sizeof(name), "LiveExpansion.Source.Scene_%d", block);
      expansionScenes_[block] = obs_scene_create(name);
      if (expansionScenes_[block] == nullptr) {
        SCENE_LOG(error, "Failed to create live expansion source scene for block %d", block);
        return false;
      }
    }
    if (expansionItems_[position] == nullptr) {
      layout_geometry::Rect rect{};
      (void)layout_geometry::CellRect(holder_type, position % kPoolBlock, canvasWidth_, canvasHeight_, &rect);
      expansionItems_[position] = AddPlacedItem(expansionScenes_[block], sources_[0][position], rect);
      if (expansionItems_[position] == nullptr) {
        SCENE_LOG(error, "Failed to create expanded live source item at position %d", position);
        return false;
      }
    }
  }
  counts_[0] = target;
  maxCount_ = std::max(maxCount_, target);
  builtCount_ = std::max(builtCount_, target);
  SCENE_LOG(info, "Expanded live source pool to %d", target);
  return true;
}

obs_source_t* SourcePool::At(int32_t mode, int32_t position) const {
  if (!IsMode(mode) || position < 0 || position >= kPositions) return nullptr;
  std::lock_guard<std::mutex> guard(mutex_);
  return sources_[mode][position];
}

obs_sceneitem_t* SourcePool::ExpansionItem(int32_t position) const {
  if (position < 0 || position >= kPositions) return nullptr;
  std::lock_guard<std::mutex> guard(mutex_);
  return expansionItems_[position];
}

bool SourcePool::Swap(int32_t mode, int32_t from, int32_t to) {
  if (!IsMode(mode) || from < 0 || to < 0 || from >= kPositions || to >= kPositions) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  auto& pool = sources_[mode];
  if (pool[from] == nullptr || pool[to] == nullptr) return false;
  std::swap(pool[from], pool[to]);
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
  return true;
}

int32_t SourcePool::countOf(int32_t mode) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return IsMode(mode) ? counts_[mode] : 0;
}

int32_t SourcePool::maxCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return maxCount_;
}

int32_t SourcePool::liveCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return counts_[0];
}

}  // namespace player
