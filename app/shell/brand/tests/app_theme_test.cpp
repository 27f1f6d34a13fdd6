#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/kv_store.h"
#include "shell/brand/app_theme.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/brand/color_math.h"

namespace shell {
namespace {

TEST(ColorMath, HslRoundTripKeepsTheColour) {
  for (uint32_t c : {0xFF46BCD5u, 0xFF007EFFu, 0xFF6DAB62u, 0xFF7EC647u, 0xB0000000u, 0xFF539EFFu, 0xFFFFFFFFu,
                     0x80FF0000u, 0xFF808080u, 0xFF123456u}) {
    EXPECT_EQ(fromHsl(toHsl(c)), c) << std::hex << c;
  }
  const Hsl hsl = toHsl(0xFFFF0000);
  EXPECT_DOUBLE_EQ(hsl.hue, 0);
  EXPECT_DOUBLE_EQ(hsl.saturation, 1);
  EXPECT_DOUBLE_EQ(hsl.lightness, 0.5);
}

TEST(MaterialSwatch, ShadesMoveOnlyTheLightness) {
  const MaterialSwatch app = AppTheme::appColor();
  EXPECT_EQ(app.value, 0xFF46BCD5u);
  EXPECT_EQ(app.shade(500), 0xFF46BCD5u);

  // Lightness 0.7: shades 50 and 100 reach the top and are clamped; 200 is 0.95.
  const uint32_t color = fromHsl({1.0, 200, 0.6, 0.7});
  const MaterialSwatch swatch = swatchFromColor(color);
  EXPECT_EQ(swatch.shade(50), 0xFFFFFFFFu);
  EXPECT_EQ(swatch.shade(100), 0xFFFFFFFFu);
  EXPECT_NEAR(toHsl(swatch.shade(200)).lightness, 0.95, 0.005);
  EXPECT_NEAR(toHsl(swatch.shade(900)).lightness, 0.5, 0.005);
  EXPECT_NEAR(toHsl(swatch.shade(900)).hue, 200, 1.0);
  EXPECT_NEAR(toHsl(swatch.shade(900)).saturation, 0.6, 0.01);
  // Alpha stays on every shade.
  EXPECT_EQ(alphaOf(swatchFromColor(0xB0000000).shade(50)), 0xB0u);
  EXPECT_EQ(swatch.shade(123), color) << "unknown shade";
}

TEST(AppTheme, LightAndDarkBuiltFromTheBrandColour) {
  const AppThemeData light = AppTheme::light(0xFF007EFF);
  EXPECT_FALSE(light.isDark());
  EXPECT_EQ(light.primary, 0xFF007EFFu);
  EXPECT_EQ(light.onPrimary, 0xFFFFFFFFu);
  EXPECT_EQ(light.scaffoldBackground, 0xFFF5FBFCu);
  EXPECT_EQ(light.primarySwatch.value, 0xFF007EFFu);

  const AppThemeData dark = AppTheme::dark(0xFF007EFF);
  EXPECT_TRUE(dark.isDark());
  EXPECT_EQ(dark.primary, 0xFF007EFFu);
  EXPECT_EQ(dark.onPrimary, 0xFFFFFFFFu);
  EXPECT_EQ(dark.dialogBackground, 0xFF242424u);
  EXPECT_LT(toHsl(dark.surface).lightness, 0.2);
  EXPECT_GT(toHsl(dark.onSurface).lightness, 0.8);
}

class ThemeControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    box_ = openBox();
    ASSERT_TRUE(box_);
  }
  std::unique_ptr<core::KvStore> openBox() {
    return core::KvStore::open(dir_.filePath("RUVAppSettings.db").toStdString());
  }
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
};

TEST_F(ThemeControllerTest, ModeIsStoredAsItsIndexAndReadBack) {
  {
    AppThemeController controller(box_.get());
    controller.loadSavedThemeMode(AppThemeMode::light);
    EXPECT_EQ(controller.themeMode(), AppThemeMode::light) << "default when nothing is stored";
    EXPECT_TRUE(controller.setThemeMode(AppThemeMode::dark));
  }
  box_.reset();
  box_ = openBox();  // as at the next start
  EXPECT_EQ(box_->getInt("AppThemeMode"), 2);
  AppThemeController controller(box_.get());
  controller.loadSavedThemeMode(AppThemeMode::light);
  EXPECT_EQ(controller.themeMode(), AppThemeMode::dark);
}

TEST_F(ThemeControllerTest, DamagedStoredModeGivesTheDefault) {
  AppThemeController controller(box_.get());
  for (const core::KvValue& damaged : {core::KvValue(int64_t{7}), core::KvValue(int64_t{-1}), core::KvValue("dark")}) {
    ASSERT_TRUE(box_->set("AppThemeMode", damaged));
    controller.themeMode.set(AppThemeMode::dark);
    controller.loadSavedThemeMode(AppThemeMode::system);
    EXPECT_EQ(controller.themeMode(), AppThemeMode::system);
  }
}

TEST_F(ThemeControllerTest, ToolkitModeAndApplicationPalette) {
  AppThemeController controller(box_.get());
  const struct {
    AppThemeMode mode;
    ToolkitThemeMode toolkit;
  } cases[] = {{AppThemeMode::system, ToolkitThemeMode::system},
               {AppThemeMode::light, ToolkitThemeMode::light},
               {AppThemeMode::dark, ToolkitThemeMode::dark}};
  for (const auto& c : cases) {
    controller.themeMode.set(c.mode);
    EXPECT_EQ(controller.fluxorThemeMode(), c.toolkit);
  }

  QSignalSpy updated(&controller, &AppThemeController::updated);
  controller.setBrandTheme(AppBrandTheme{0xFF6DAB62});
  EXPECT_TRUE(controller.setThemeMode(AppThemeMode::dark));
  EXPECT_EQ(updated.count(), 2);
  EXPECT_EQ(controller.currentTheme().primary, 0xFF6DAB62u);
  EXPECT_TRUE(controller.currentTheme().isDark());
  EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window).rgba(), controller.currentTheme().scaffoldBackground);
  EXPECT_EQ(QGuiApplication::palette().color(QPalette::Highlight).rgba(), 0xFF6DAB62u);

  EXPECT_TRUE(controller.setThemeMode(AppThemeMode::light));
  EXPECT_FALSE(controller.currentTheme().isDark());
  EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window).rgba(), 0xFFF5FBFCu);
}

}  // namespace
}  // namespace shell
