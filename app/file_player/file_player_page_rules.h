// The file player page's fixed rules, apart from the widgets that follow them: the
// panel's width, the compact layout, the switching card's width, the speed labels and
// the accent colour (the theme's primary unless it is too dark for the black player).
#pragma once

#include <QColor>
#include <QString>
#include <chrono>

namespace file_player {

inline constexpr std::chrono::milliseconds kPanelSlide{240};
inline constexpr std::chrono::milliseconds kToolbarTooltipDelay{250};
inline constexpr QColor kFallbackAccent{0x5B, 0xD6, 0xEA};
inline constexpr double kMinImageZoom = 1.0;
inline constexpr double kMaxImageZoom = 6.0;

// 0.42 of the available width within 260..360; 360 when the width is not positive.
int filePlayerPanelWidth(double availableWidth);
// Below 960 wide or 640 high.
bool isCompactFilePlayerLayout(double availableWidth, double availableHeight);
// The available width minus 48, within 260..320.
int switchingCardWidth(double availableWidth);
// "0.25x", "1.0x", "4.0x": the shortest decimal form with at least one digit after the point.
QString speedLabel(double speed);
// WCAG relative luminance.
double relativeLuminance(const QColor& colour);
QColor playerAccentColor(const QColor& primary);
// The seek bar's value to whole seconds, halves upward.
int seekSecondsOf(double value);

}  // namespace file_player
