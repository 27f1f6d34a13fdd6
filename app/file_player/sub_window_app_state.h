// The sub render window's state: the layout handed to full screen and the texture
// of the received page picture (-1 or 0 while none is shown).
#pragma once

#include <cstdint>

#include "core/rx.h"
#include "player_binding/player_modes.h"

namespace file_player {

class SubWindowAppState {
 public:
  static constexpr const char* kTypeName = "SubWindowAppState";
  core::Rx<player_binding::LayoutMode> currentLayoutMode{player_binding::LayoutMode::grid3x3};
  core::Rx<int64_t> synthesizedTextureId{-1};
  bool showsPicture() const { return synthesizedTextureId.value() > 0; }
};

}  // namespace file_player
