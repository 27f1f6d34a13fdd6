/*
 * Floors the loaded seconds before comparing: span 100 and share 0.255 give 25, reaching offset 25
 * but not 26.
 */
#include "pages/common/replay_click_offset.h"

#include <algorithm>
#include <cmath>

namespace pages {

bool loadedShareReachesOffset(int span, double share, int offset) {
  if (offset < 1) return false;
  const double whole = span >= 1 ? span : offset;
  const double loaded = std::floor(whole * std::clamp(share, 0.0, 1.0));
  return loaded >= offset;
}

}  // namespace pages
