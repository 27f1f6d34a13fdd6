// The camera-source pool: one camera source per mode and position, made once and
// held for the pool's life. A free source shows a placeholder picture and carries
// its free name; binding renames it after a device channel, release makes it free
// again. Live positions beyond the page scenes are kept showing in expansion
// holder scenes. Every method takes the pool's own lock.
#pragma once

#include <obs.hpp>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "layout_geometry/layout_geometry.h"

namespace player {

class SourcePool {
 public:
  static constexpr int kModes = 3;  // live, record, cloud
  static constexpr int kPositions = layout_geometry::kPositionCount;
  static constexpr int kPoolBlock = 64;

  SourcePool() = default;
  SourcePool(const SourcePool&) = delete;
  SourcePool& operator=(const SourcePool&) = delete;

  // Makes the sources of each mode: `counts` (three values, each clamped to the
  // positions), or else (block_count + 1) blocks for every mode. `data_path`
  // holds the placeholder pictures; the canvas places expansion items.
  void Build(const std::string& data_path, float canvas_width, float canvas_height, int32_t block_count,
             const std::vector<int32_t>& counts);
  // Grows the live pool to `target` (a multiple of the block, at most the
  // positions); false on a bad target or a failure.
  [[nodiscard]] bool ExpandLive(int32_t target);

  // The source of a mode and position (no reference taken), or null.
  obs_source_t* At(int32_t mode, int32_t position) const;
  // The expansion holder item of a live position beyond the page scenes, or null.
  obs_sceneitem_t* ExpansionItem(int32_t position) const;
  // Swaps two sources of a mode with their free names and positions; false when
  // either is missing.
  [[nodiscard]] bool Swap(int32_t mode, int32_t from, int32_t to);

  int32_t countOf(int32_t mode) const;
  int32_t maxCount() const;
  int32_t liveCount() const;

  static bool IsMode(int32_t mode) { return mode >= 0 && mode < kModes; }

 private:
  OBSSourceAutoRelease MakeSource(int32_t mode, int32_t position) const;

  mutable std::mutex mutex_;
  std::string dataPath_;
  float canvasWidth_ = 0;
  float canvasHeight_ = 0;
  std::array<std::array<OBSSourceAutoRelease, kPositions>, kModes> sources_;
  std::array<OBSSceneAutoRelease, kPositions / kPoolBlock> expansionScenes_;
  std::array<obs_sceneitem_t*, kPositions> expansionItems_{};
  std::array<int32_t, kModes> counts_{};
  int32_t maxCount_ = kPoolBlock;
  int32_t builtCount_ = 0;
};

}  // namespace player
