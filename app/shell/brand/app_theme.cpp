#include "shell/brand/app_theme.h"

#include <algorithm>

#include "shell/brand/color_math.h"

namespace shell {
namespace {

// Lightness added to the colour's own for each shade of kShades.
constexpr std::array<double, 10> kShadeLightness{0.45, 0.35, 0.25, 0.15, 0.05, 0.0, -0.05, -0.10, -0.15, -0.20};

// A tone of the seed's hue: `saturation` and `lightness` (0..1), opaque.
uint32_t tone(const Hsl& seed, double saturation, double lightness) {
  return fromHsl({1.0, seed.hue, std::min(seed.saturation, saturation), lightness});
}

// The scheme seeded by `color` (a tonal scheme in HSL: accent tones keep the seed's
// hue, neutral tones keep a trace of it), with the primary colour replaced by the
// colour itself and on-primary by white.
AppThemeData scheme(uint32_t color, ThemeBrightness brightness) {
  const Hsl seed = toHsl(color);
  const bool dark = brightness == ThemeBrightness::dark;
  AppThemeData t;
  t.brightness = brightness;
  t.primarySwatch = swatchFromColor(color);
  t.primary = color;
  t.onPrimary = 0xFFFFFFFF;
  t.primaryContainer = tone(seed, 1.0, dark ? 0.30 : 0.90);
  t.onPrimaryContainer = tone(seed, 1.0, dark ? 0.90 : 0.10);
  t.secondary = tone(seed, 0.25, dark ? 0.80 : 0.40);
  t.onSecondary = tone(seed, 0.25, dark ? 0.20 : 1.00);
  t.surface = tone(seed, 0.06, dark ? 0.06 : 0.99);
  t.onSurface = tone(seed, 0.06, dark ? 0.90 : 0.10);
  t.surfaceVariant = tone(seed, 0.12, dark ? 0.30 : 0.90);
  t.onSurfaceVariant = tone(seed, 0.12, dark ? 0.80 : 0.30);
  t.outline = tone(seed, 0.12, dark ? 0.60 : 0.50);
  t.error = dark ? 0xFFFFB4AB : 0xFFBA1A1A;
  t.onError = dark ? 0xFF690005 : 0xFFFFFFFF;
  t.cardColor = dark ? tone(seed, 0.06, 0.12) : t.surface;
  t.dividerColor = dark ? 0x1FFFFFFF : 0x1F000000;
  t.scaffoldBackground = t.surface;
  t.dialogBackground = t.surface;
  return t;
}

}  // namespace

uint32_t MaterialSwatch::shade(int shade) const {
  const auto it = std::find(kShades.begin(), kShades.end(), shade);
  return it == kShades.end() ? value : shades[size_t(it - kShades.begin())];
}

MaterialSwatch swatchFromColor(uint32_t color) {
  const Hsl hsl = toHsl(color);
  MaterialSwatch swatch;
  swatch.value = color;
  for (size_t i = 0; i < kShadeLightness.size(); ++i) {
    if (MaterialSwatch::kShades[i] == 500) {
      swatch.shades[i] = color;
      continue;
    }
    Hsl shade = hsl;
    shade.lightness = std::clamp(hsl.lightness + kShadeLightness[i], 0.0, 1.0);
    swatch.shades[i] = fromHsl(shade);
  }
  return swatch;
}

AppThemeData AppTheme::light(uint32_t color) {
  AppThemeData t = scheme(color, ThemeBrightness::light);
  t.scaffoldBackground = kLightPageBackground;
  return t;
}

AppThemeData AppTheme::dark(uint32_t color) {
  AppThemeData t = scheme(color, ThemeBrightness::dark);
  t.dialogBackground = kDarkDialogBackground;
  return t;
}

}  // namespace shell
