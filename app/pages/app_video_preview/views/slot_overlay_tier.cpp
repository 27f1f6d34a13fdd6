/*
 * Picks the size row for a layout from its position in the mode order. The returned reference
 * points into static data, so callers may keep it.
 */
#include "pages/app_video_preview/views/slot_overlay_tier.h"

#include <array>

namespace pages {
namespace slot_overlay_tier {

constexpr std::array<SlotOverlayTier, 3> kTiers{{
    {SlotOverlayTierName::normal, 8, 22, 8, 180, 12, 5, 6, 14, 8, 18, 12, 10, 6, 8},
    {SlotOverlayTierName::compact, 4, 16, 5, 120, 10, 3, 3, 11, 4, 14, 10, 6, 4, 4},
    {SlotOverlayTierName::dense, 2, 13, 3, 96, 9, 2, 2, 10, 3, 12, 9, 4, 3, 3},
}};

}  // namespace slot_overlay_tier

const SlotOverlayTier& slotOverlayTier(player_binding::LayoutMode layout) {
  const int index = player_binding::indexOf(layout);
  // Positions 0 to 7 give normal, 8 and 9 compact, 10 and up dense.
  return slot_overlay_tier::kTiers[index >= 10 ? 2 : index >= 8 ? 1 : 0];
}

}  // namespace pages
