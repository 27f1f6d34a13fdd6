/*
 * Derives the panel's default, bounds and final width from the window width, with the bounds
 * shared by one limits constant.
 */
#include "pages/app_video_preview/views/right_panel_width.h"

#include <algorithm>

#include "widgets/controls/side_panel_width.h"

namespace pages::right_panel_width {

namespace {
constexpr widgets::SidePanelLimits kLivePanelLimits{kMinWidth, kMaxWidth, kVideoRoom};
}  // namespace

double defaultRightPanelWidthForWindow(double windowWidth) {
  // Windows of 1600, 2500 and 3000 give 550, 700 and 800.
  return std::clamp(kDefaultShare * windowWidth, kMinDefault, kMaxDefault);
}

double maxRightPanelWidthForWindow(double windowWidth) { return widgets::maxPanelWidthForWindow(kLivePanelLimits, windowWidth); }

double minRightPanelWidthForWindow(double windowWidth) {
  // Keeps the lower bound from passing the upper one: for a window of 300 both are 300.
  return std::min(kMinWidth, maxRightPanelWidthForWindow(windowWidth));
}

double clampRightPanelWidth(double width, double windowWidth) {
  return widgets::clampPanelWidth(kLivePanelLimits, width, windowWidth);
}

double effectiveRightPanelWidth(double chosenWidth, double windowWidth) {
  // The default is clamped too: a window of 800 leaves 520, less than the default of 550.
  return clampRightPanelWidth(chosenWidth > 0 ? chosenWidth : defaultRightPanelWidthForWindow(windowWidth),
                              windowWidth);
}

}  // namespace pages::right_panel_width
