// The layouts of a video grid and the play modes of the pages. The index of a member is
// the number the native player uses for it.
#pragma once

#include <cstdint>

namespace player_binding {

// Index = the native layout type (0..11).
enum class LayoutMode : int32_t {
  single = 0,
  grid2x2,
  layout6,
  layout8,
  grid3x3,
  layout10,
  layout13,
  grid4x4,
  grid5x5,
  grid6x6,
  grid7x7,
  grid8x8,
};
inline constexpr int kLayoutModeCount = 12;

// The page a play mode belongs to; the one enumeration of the app (the model's
// activePlayMode slot, the device video sync service and the video grid use it).
// Index = the native mode and the sync service's play type code: 0 live, 1 device
// recording (card, NVR, file), 2 cloud, 3 device settings and management (no cells).
enum class DesktopPlayMode : int32_t { livePlayMode = 0, recordPlayMode, cloudPlayMode, deviceSetsMode };

constexpr int32_t indexOf(LayoutMode mode) { return static_cast<int32_t>(mode); }
constexpr int32_t indexOf(DesktopPlayMode mode) { return static_cast<int32_t>(mode); }

}  // namespace player_binding
