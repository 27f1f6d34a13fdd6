/*
 * Converts between packed ARGB and HSL using the usual six 60-degree hue sectors. Alpha is only
 * rescaled, and rounding to 8 bits happens at the very end of fromHsl().
 */
#include "shell/brand/color_math.h"

#include <algorithm>
#include <cmath>

namespace shell {

Hsl toHsl(uint32_t c) {
  const double r = redOf(c) / 255.0;
  const double g = greenOf(c) / 255.0;
  const double b = blueOf(c) / 255.0;
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double delta = max - min;
  const double lightness = (max + min) / 2;
  double hue = 0;
  if (delta > 0) {
    if (max == r) {
      // std::fmod keeps the sign, so a red with more blue than green comes out negative: (1, 0,
      // 0.5) gives -30, which the wrap below turns into 330.
      hue = 60 * std::fmod((g - b) / delta, 6);
    } else if (max == g) {
      hue = 60 * ((b - r) / delta + 2);
    } else {
      hue = 60 * ((r - g) / delta + 4);
    }
    if (hue < 0) hue += 360;
  }
  // Black and white would make the divisor zero, hence the explicit case.
  const double saturation = (lightness == 0 || lightness == 1) ? 0 : delta / (1 - std::abs(2 * lightness - 1));
  return {alphaOf(c) / 255.0, hue, std::clamp(saturation, 0.0, 1.0), lightness};
}

uint32_t fromHsl(const Hsl& hsl) {
  const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
  // Wraps a hue of 360 to sector 0, the same red as hue 0.
  const double h = std::fmod(hsl.hue, 360) / 60;
  const double x = chroma * (1 - std::abs(std::fmod(h, 2) - 1));
  double r = 0, g = 0, b = 0;
  if (h < 1) {
    r = chroma, g = x;
  } else if (h < 2) {
    r = x, g = chroma;
  } else if (h < 3) {
    g = chroma, b = x;
  } else if (h < 4) {
    g = x, b = chroma;
  } else if (h < 5) {
    r = x, b = chroma;
  } else {
    r = chroma, b = x;
  }
  const double m = hsl.lightness - chroma / 2;
  const auto channel = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return argb(channel(hsl.alpha), channel(r + m), channel(g + m), channel(b + m));
}

}  // namespace shell
