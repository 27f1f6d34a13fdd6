// The width rules of a side panel beside a page's main content, in logical pixels: the
// greatest width a window leaves for it, and a width clamped between the panel's least
// width (or that greatest width, when smaller) and that greatest width. The live page's
// device list and the replay pages' resizable panels share them.
#pragma once

namespace widgets {

struct SidePanelLimits {
  double minWidth = 320;
  double maxWidth = 900;
  double minMainContentWidth = 280;  // kept free for the main content
};

// maxWidth for a window of no width; else the window less the main content's room,
// clamped to minWidth .. maxWidth, or, when that room is less than minWidth, the window
// clamped to minMainContentWidth .. minWidth.
double maxPanelWidthForWindow(const SidePanelLimits& limits, double windowWidth);
// `width` clamped to min(minWidth, maximum) .. maximum.
double clampPanelWidth(const SidePanelLimits& limits, double width, double windowWidth);

}  // namespace widgets
