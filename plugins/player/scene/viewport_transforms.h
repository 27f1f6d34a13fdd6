// The zoom and pan of every cell, per mode, layout type and pool position, under
// a lock of their own (taken last: nothing else is locked while it is held).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "layout_geometry/layout_geometry.h"

namespace player {

// Zoom and pan of one cell: scale about the cell's centre, offsets in cell sizes.
struct ViewportTransform {
  bool set = false;
  double scale = 1.0;
  double offsetX = 0;
  double offsetY = 0;
};

class ViewportTransforms {
 public:
  static constexpr int kModes = 3;
  static constexpr int kLayoutTypes = layout_geometry::kLayoutCount;
  static constexpr int kPositions = layout_geometry::kPositionCount;

  static bool Valid(int32_t mode, int32_t layout_type, int32_t position) {
    return mode >= 0 && mode < kModes && layout_geometry::IsLayoutType(layout_type) && position >= 0 &&
           position < kPositions;
  }

  // The transform of a cell; none for arguments out of range.
  ViewportTransform At(int32_t mode, int32_t layout_type, int32_t position) const {
    if (!Valid(mode, layout_type, position)) return ViewportTransform{};
    std::lock_guard<std::mutex> guard(mutex_);
    return transforms_[mode][layout_type][position];
  }
  void Set(int32_t mode, int32_t layout_type, int32_t position, const ViewportTransform& transform) {
    if (!Valid(mode, layout_type, position)) return;
    std::lock_guard<std::mutex> guard(mutex_);
    transforms_[mode][layout_type][position] = transform;
  }
  // Two positions of a mode trade their transforms in every layout type.
  void Swap(int32_t mode, int32_t from, int32_t to) {
    if (!Valid(mode, 0, from) || !Valid(mode, 0, to)) return;
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto& positions : transforms_[mode]) std::swap(positions[from], positions[to]);
  }

 private:
  mutable std::mutex mutex_;
  std::array<std::array<std::array<ViewportTransform, kPositions>, kLayoutTypes>, kModes> transforms_{};
};

}  // namespace player
