/*
 * Chooses title bar colours by luminance and contrast. A translucent background is first laid over
 * the theme's surface, so the later tests judge the colour really seen. Black is tried as the
 * foreground first, then the theme's onSurface, then a fixed fallback.
 */
#include "pages/chrome/title_bar_colors.h"

#include <algorithm>
#include <cmath>

#include "shell/brand/color_math.h"

namespace pages {
namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack87 = 0xDD000000;
constexpr double kMinimumContrast = 3.0;
// Estimated brightness: above this luminance a background counts as light.
constexpr double kLightThreshold = 0.15;

// Undoes the sRGB curve, so that the weighted channels add up as light: 255 gives 1, while 128
// gives only about 0.22.
double linear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

// 0x80000000 over opaque white gives 0xFF7F7F7F. Two fully transparent colours give 0, which also
// avoids dividing by zero.
uint32_t blendOver(uint32_t colour, uint32_t background) {
  const double a = shell::alphaOf(colour) / 255.0;
  const double b = shell::alphaOf(background) / 255.0;
  const double out = a + b * (1 - a);
  if (out <= 0) return 0;
  auto mix = [&](uint32_t fg, uint32_t bg) {
    return uint32_t(std::lround((fg * a + bg * b * (1 - a)) / out));
  };
  return shell::argb(uint32_t(std::lround(out * 255)), mix(shell::redOf(colour), shell::redOf(background)),
                     mix(shell::greenOf(colour), shell::greenOf(background)),
                     mix(shell::blueOf(colour), shell::blueOf(background)));
}

double relativeLuminance(uint32_t argb) {
  return 0.2126 * linear(shell::redOf(argb)) + 0.7152 * linear(shell::greenOf(argb)) +
         0.0722 * linear(shell::blueOf(argb));
}

// The background's own alpha is ignored, so pass it already blended.
double contrastRatio(uint32_t colour, uint32_t background) {
  const double l1 = relativeLuminance(blendOver(colour, background));
  const double l2 = relativeLuminance(background);
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

TitleBarColors titleBarColors(uint32_t backgroundColor, const shell::AppThemeData& theme) {
  const uint32_t background =
      shell::alphaOf(backgroundColor) == 0xFF ? backgroundColor : blendOver(backgroundColor, theme.surface);
  const bool dark = relativeLuminance(background) <= kLightThreshold;
  uint32_t foreground;
  // Black has luminance 0, so it reaches 3 from a background luminance of 0.10 up: (0.10 + 0.05) /
  // 0.05 = 3.
  if (contrastRatio(kBlack, background) >= kMinimumContrast)
    foreground = kBlack;
  else if (contrastRatio(theme.onSurface, background) >= kMinimumContrast)
    foreground = theme.onSurface;
  else
    foreground = dark ? kWhite : kBlack87;
  const uint32_t hover = dark ? 0x1FFFFFFF : 0x14000000;  // white 12% / black 8%
  return {background, foreground, hover, dark};
}

}  // namespace pages
