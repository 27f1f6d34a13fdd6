/*
 * Turns the stored mode and the brand colour into the one theme in effect. Loading the saved mode
 * only fills the observable value, while setting the brand or the mode ends in apply(), which
 * resolves the mode, rebuilds the current theme, hands Qt a matching palette and emits updated().
 * A mode loaded at startup therefore shows only once one of those two setters has run after it.
 */
#include "shell/brand/app_theme_controller.h"

#include <QGuiApplication>
#include <QPalette>

#include "core/kv_store.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "shell/brand/theme_palette.h"

namespace shell {
namespace {

// Whether the system's palette is dark, read once before the app sets its own.
bool systemPrefersDark() {
  static const bool dark = [] {
    // Without a GUI application there is no palette to ask, and the static keeps this false for
    // the rest of the process.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
  }();
  return dark;
}

}  // namespace

AppThemeController::AppThemeController(core::KvStore* settingsBox) : settings_box_(settingsBox) {
  // Called for its side effect: the answer is fixed before apply() replaces the palette, which
  // would otherwise be read back as the system's own.
  systemPrefersDark();
  current_ = buildLightTheme();
}

AppThemeData AppThemeController::buildLightTheme() const { return AppTheme::light(brandTheme().primaryColor); }

AppThemeData AppThemeController::buildDarkTheme() const { return AppTheme::dark(brandTheme().primaryColor); }

void AppThemeController::loadSavedThemeMode(AppThemeMode defaultMode) {
  AppThemeMode mode = defaultMode;
  if (settings_box_ != nullptr) {
    if (const auto index = settings_box_->getInt(kAppThemeModeKey)) {
      if (const auto stored = themeModeFromIndex(*index)) {
        mode = *stored;
      } else {
        KQLog::warn("stored AppThemeMode out of range: " + std::to_string(*index));
      }
    }
  }
  themeMode.set(mode);
}

void AppThemeController::setBrandTheme(const AppBrandTheme& theme) {
  brandTheme.set(theme);
  apply();
}

bool AppThemeController::setThemeMode(AppThemeMode mode) {
  themeMode.set(mode);
  // Stays true without a box, since no write was attempted that could fail.
  bool stored = true;
  if (settings_box_ != nullptr) {
    stored = settings_box_->set(kAppThemeModeKey, core::KvValue(int64_t{themeModeIndex(mode)}));
    if (!stored) KQLog::warn("storing AppThemeMode failed");
  }
  apply();
  return stored;
}

ToolkitThemeMode AppThemeController::fluxorThemeMode() const {
  const int index = themeModeIndex(themeMode());
  if (index > 1) return ToolkitThemeMode::dark;
  if (index > 0) return ToolkitThemeMode::light;
  return ToolkitThemeMode::system;
}

void AppThemeController::apply() {
  const ToolkitThemeMode mode = fluxorThemeMode();
  const bool dark = mode == ToolkitThemeMode::dark || (mode == ToolkitThemeMode::system && systemPrefersDark());
  current_ = dark ? buildDarkTheme() : buildLightTheme();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    QGuiApplication::setPalette(paletteOf(current_));
  }
  emit updated();
}

AppThemeController& AppThemeController::to() { return core::Locator::global().find<AppThemeController>(); }

}  // namespace shell
