/*
 * Checks how a title bar's text and hover colours follow from a background and a theme, and the
 * blend and contrast arithmetic beside that choice. The first test measures contrast against the
 * returned background, since the requested one may be translucent.
 */
#include <gtest/gtest.h>

#include "pages/chrome/title_bar_colors.h"

namespace pages {
namespace title_colors_test {

TEST(TitleBarColors, ForegroundKeepsAContrastOfThree) {
  const shell::AppThemeData light = shell::AppTheme::light(shell::AppTheme::kAppColor);
  const shell::AppThemeData dark = shell::AppTheme::dark(shell::AppTheme::kAppColor);
  struct Case {
    const char* name;
    uint32_t background;
    const shell::AppThemeData& theme;
    uint32_t foreground;
  };
  const std::vector<Case> cases{
      {"20% grey on a light theme", 0x33808080, light, 0xFF000000},
      {"opaque dark blue", 0xFF0D1B4C, light, 0xFFFFFFFF},
      {"opaque white", 0xFFFFFFFF, dark, 0xFF000000},
      {"transparent on a dark surface", 0x00000000, dark, dark.onSurface},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TitleBarColors colours = titleBarColors(c.background, c.theme);
    EXPECT_EQ(colours.foreground, c.foreground);
    EXPECT_GE(contrastRatio(colours.foreground, colours.background), 3.0);
  }
  EXPECT_EQ(titleBarColors(0xFF0D1B4C, light).hover, 0x1FFFFFFFu) << "white 12% on dark";
  EXPECT_EQ(titleBarColors(0xFFFFFFFF, light).hover, 0x14000000u) << "black 8% on light";
}

TEST(TitleBarColors, BlendAndContrastRatio) {
  // Alpha 0x80 is 128/255, so white over black gives 255 * 128 / 255 = 128, which is 0x80 in each
  // channel.
  EXPECT_EQ(blendOver(0x80FFFFFF, 0xFF000000), 0xFF808080u);
  EXPECT_EQ(blendOver(0xFF123456, 0xFF000000), 0xFF123456u);
  // White against black is (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there is; equal colours
  // give 1.
  EXPECT_NEAR(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFFFFFFFF), 1.0, 1e-9);
}

}  // namespace title_colors_test
}  // namespace pages
