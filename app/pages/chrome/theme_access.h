// The theme in effect for the shell's views: the registered theme controller's, else
// the light theme of the app colour.
#pragma once

#include <QColor>

#include "shell/brand/app_theme.h"

namespace pages {

shell::AppThemeData currentTheme();
inline QColor colourOf(uint32_t argb) { return QColor::fromRgba(argb); }

}  // namespace pages
