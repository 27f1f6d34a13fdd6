#include "pages/app_video_preview/views/right_panel_width.h"

#include <algorithm>

namespace pages::right_panel_width {

double defaultRightPanelWidthForWindow(double windowWidth) {
  return std::clamp(kDefaultShare * windowWidth, kMinDefault, kMaxDefault);
}

double maxRightPanelWidthForWindow(double windowWidth) {
  if (windowWidth <= 0) return kMaxWidth;
  const double room = windowWidth - kVideoRoom;
  if (room >= kMinWidth) return std::clamp(room, kMinWidth, kMaxWidth);
  return std::clamp(windowWidth, kVideoRoom, kMinWidth);
}

double minRightPanelWidthForWindow(double windowWidth) {
  return std::min(kMinWidth, maxRightPanelWidthForWindow(windowWidth));
}

double clampRightPanelWidth(double width, double windowWidth) {
  return std::clamp(width, minRightPanelWidthForWindow(windowWidth), maxRightPanelWidthForWindow(windowWidth));
}

double effectiveRightPanelWidth(double chosenWidth, double windowWidth) {
  return clampRightPanelWidth(chosenWidth > 0 ? chosenWidth : defaultRightPanelWidthForWindow(windowWidth),
                              windowWidth);
}

}  // namespace pages::right_panel_width
