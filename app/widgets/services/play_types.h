// The play type codes by which the maps and operations of the device video sync service
// name a page: the index of its DesktopPlayMode. Only the live and the two replay pages
// have cells; device settings have none.
#pragma once

#include "player_binding/player_modes.h"

namespace widgets {

using player_binding::DesktopPlayMode;

inline constexpr int kLivePlayType = 0;
inline constexpr int kRecordPlayType = 1;
inline constexpr int kCloudPlayType = 2;
inline constexpr int kDeviceSetsPlayType = 3;

constexpr int playTypeOf(DesktopPlayMode mode) { return player_binding::indexOf(mode); }

}  // namespace widgets
