// The width of the live page's device-list panel for a window width, in logical
// pixels: a default share of the window, a maximum that leaves the video panel room,
// and the user's chosen width clamped between the two bounds.
#pragma once

namespace pages::right_panel_width {

inline constexpr double kDefaultShare = 0.28;
inline constexpr double kMinDefault = 550;
inline constexpr double kMaxDefault = 800;
inline constexpr double kMaxWidth = 900;
inline constexpr double kMinWidth = 320;
inline constexpr double kVideoRoom = 280;

// 0.28 × window, clamped to 550 … 800.
double defaultRightPanelWidthForWindow(double windowWidth);
// 900 for no window; else window − 280 clamped to 320 … 900, or the window clamped to
// 280 … 320 when that leaves less than 320.
double maxRightPanelWidthForWindow(double windowWidth);
// The smaller of 320 and the maximum.
double minRightPanelWidthForWindow(double windowWidth);
double clampRightPanelWidth(double width, double windowWidth);
// The chosen width when above 0, else the default; clamped.
double effectiveRightPanelWidth(double chosenWidth, double windowWidth);

}  // namespace pages::right_panel_width
