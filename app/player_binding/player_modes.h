// The layouts of a video grid and the play modes of the native player. The index of a
// member is the number the native player uses for it.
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

// Index = the native mode: 0 live, 1 record (card, NVR, file), 2 cloud, 3 device settings.
enum class DesktopPlayMode : int32_t { live = 0, record, cloud, deviceSettings };

constexpr int32_t indexOf(LayoutMode mode) { return static_cast<int32_t>(mode); }
constexpr int32_t indexOf(DesktopPlayMode mode) { return static_cast<int32_t>(mode); }

}  // namespace player_binding
