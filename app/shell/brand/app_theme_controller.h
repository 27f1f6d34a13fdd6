// The process's theme controller: the user's theme mode (stored as its index under
// "AppThemeMode" in the settings box) and the brand colour, turned into the light and
// dark themes and applied to the Qt application. Registered once per process with the
// service locator and kept for the process's life.
#pragma once

#include "core/controller.h"
#include "core/rx.h"
#include "shell/brand/app_brand_config.h"
#include "shell/brand/app_theme.h"
#include "shell/brand/app_theme_mode.h"

namespace core {
class KvStore;
}

namespace shell {

// The theme mode handed to the UI: follow the system, or a fixed brightness.
enum class ToolkitThemeMode { system, light, dark };

class AppThemeController : public core::Controller {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppThemeController";

  // `settingsBox` is this process kind's "RUVAppSettings" box; it must outlive the
  // controller. Null keeps the mode in memory only.
  explicit AppThemeController(core::KvStore* settingsBox);

  core::Rx<AppThemeMode> themeMode{AppThemeMode::system};
  core::Rx<AppBrandTheme> brandTheme{AppBrandTheme{}};

  AppThemeData buildLightTheme() const;
  AppThemeData buildDarkTheme() const;

  // Reads the stored mode; `defaultMode` when none is stored or the stored index is
  // outside 0..2.
  void loadSavedThemeMode(AppThemeMode defaultMode);
  // Sets the brand colour and applies the themes.
  void setBrandTheme(const AppBrandTheme& theme);
  // Sets, stores and applies the mode. False when the box did not take the write (the
  // mode still applies for this run).
  [[nodiscard]] bool setThemeMode(AppThemeMode mode);
  ToolkitThemeMode fluxorThemeMode() const;

  // The theme in effect: the dark one in dark mode, and in system mode while the
  // system's own palette is dark; the light one otherwise.
  const AppThemeData& currentTheme() const { return current_; }

  // The registered controller; throws core::LocatorError when none is registered.
  static AppThemeController& to();

 signals:
  // The themes or the mode changed: views rebuild with currentTheme().
  void updated();

 private:
  void apply();

  core::KvStore* settings_box_;
  AppThemeData current_;
};

}  // namespace shell
