// The sizes of the waiting and ended cells by layout: normal, compact (grid5x5,
// grid6x6) and dense (grid7x7, grid8x8), in logical pixels.
#pragma once

#include "player_binding/player_modes.h"

namespace pages {

enum class SlotOverlayTierName { normal, compact, dense };

struct SlotOverlayTier {
  SlotOverlayTierName name;
  int padding;
  int spinner;
  int spinnerGap;
  int titleMaxWidth;
  int titleFont;
  int titleGapWaiting;
  int titleGapEnded;
  int statusFont;
  int endedGap;
  int buttonIcon;
  int buttonFont;
  int buttonPaddingH;
  int buttonPaddingV;
  int buttonGap;
};

const SlotOverlayTier& slotOverlayTier(player_binding::LayoutMode layout);

}  // namespace pages
