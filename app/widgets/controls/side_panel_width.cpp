/*
 * Stateless arithmetic: the clamp first asks what the window allows, then fits the width under it.
 */
#include "widgets/controls/side_panel_width.h"

#include <algorithm>

namespace widgets {

double maxPanelWidthForWindow(const SidePanelLimits& limits, double windowWidth) {
  if (windowWidth <= 0) return limits.maxWidth;
  const double room = windowWidth - limits.minMainContentWidth;
  if (room >= limits.minWidth) return std::clamp(room, limits.minWidth, limits.maxWidth);
  return std::clamp(windowWidth, limits.minMainContentWidth, limits.minWidth);
}

double clampPanelWidth(const SidePanelLimits& limits, double width, double windowWidth) {
  const double maximum = maxPanelWidthForWindow(limits, windowWidth);
  // The lower bound drops with the maximum, as std::clamp needs low <= high: a 300 window gives
  // 300 for both.
  return std::clamp(width, std::min(limits.minWidth, maximum), maximum);
}

}  // namespace widgets
