// What the shared widgets draw with: the theme in effect, the packaged pictures (asset
// paths "icons/..." as the rules name them), white icon masks tinted at draw time, and
// the packaged icon fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <functional>
#include <string_view>

#include "shell/brand/app_theme.h"

class QWidget;

namespace widgets {

// The registered theme controller's theme, else the light theme of the app colour.
shell::AppThemeData currentTheme();
inline QColor colourOf(uint32_t argb) { return QColor::fromRgba(argb); }
inline QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

// Repaints `widget` whenever the registered theme controller changes the theme.
void followTheme(QWidget* widget);
// Runs `rebuild` (for a view that takes the theme's colours when built) whenever the
// registered theme controller changes the theme, while `widget` lives.
void rebuildOnThemeChange(QWidget* widget, std::function<void()> rebuild);

// "icons/name.png" -> the packaged resource; a null pixmap for an unknown asset.
QString assetResourcePath(std::string_view assetPath);
QPixmap assetPixmap(std::string_view assetPath);

// Masks of the panel's small icons.
enum class PanelIcon { search, clear, refresh, devices, allInclusive, wifi, wifiOff, deviceUnknown };
QPixmap panelIcon(PanelIcon icon, const QColor& colour, int side, qreal devicePixelRatio = 1.0);

// The icon fonts "WiredIcons" and "DeviceWorkingModeIcons": loaded once; both hold
// their glyph at U+E800.
inline constexpr char16_t kIconGlyph = 0xE800;
QFont iconFont(std::string_view family, int pixelSize);

}  // namespace widgets
