// The light and dark themes built from a brand colour: a swatch of shades, a colour
// scheme seeded by the colour (primary = the colour itself, on-primary = white) and
// the few fixed backgrounds of the app.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace shell {

// Shades 50, 100, 200 ... 900 of one colour; 500 is the colour itself.
struct MaterialSwatch {
  static constexpr std::array<int, 10> kShades{50, 100, 200, 300, 400, 500, 600, 700, 800, 900};

  uint32_t value = 0;                 // the colour the swatch was made from
  std::array<uint32_t, 10> shades{};  // in the order of kShades

  // The colour of one shade (50 ... 900); the swatch's own colour for an unknown shade.
  uint32_t shade(int shade) const;
};

// Keeps hue, saturation and alpha and moves the lightness per shade (clamped to 0..1).
MaterialSwatch swatchFromColor(uint32_t argb);

enum class ThemeBrightness { light, dark };

struct AppThemeData {
  ThemeBrightness brightness = ThemeBrightness::light;
  MaterialSwatch primarySwatch;
  // Colour scheme.
  uint32_t primary = 0;
  uint32_t onPrimary = 0;
  uint32_t primaryContainer = 0;
  uint32_t onPrimaryContainer = 0;
  uint32_t secondary = 0;
  uint32_t onSecondary = 0;
  uint32_t surface = 0;
  uint32_t onSurface = 0;
  uint32_t surfaceVariant = 0;
  uint32_t onSurfaceVariant = 0;
  uint32_t outline = 0;
  uint32_t error = 0;
  uint32_t onError = 0;
  // App colours.
  uint32_t scaffoldBackground = 0;  // page background
  uint32_t dialogBackground = 0;
  uint32_t cardColor = 0;
  uint32_t dividerColor = 0;

  bool isDark() const { return brightness == ThemeBrightness::dark; }
};

class AppTheme {
 public:
  static constexpr uint32_t kAppColor = 0xFF46BCD5;
  static constexpr uint32_t kLightPageBackground = 0xFFF5FBFC;
  static constexpr uint32_t kDarkDialogBackground = 0xFF242424;

  static MaterialSwatch appColor() { return swatchFromColor(kAppColor); }
  static AppThemeData light(uint32_t color);
  static AppThemeData dark(uint32_t color);
};

}  // namespace shell
