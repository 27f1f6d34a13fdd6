// The colours of the container of the video panel's first toolbar row, by theme: with a
// dark theme a faint grey fill and a faint white border; with a light theme the primary
// colour at 4 % over the surface and the outline at 90 %.
#pragma once

#include <QColor>

#include "shell/brand/app_theme.h"

namespace pages {

QColor controlBarBackgroundColor(const shell::AppThemeData& theme);
QColor controlBarBorderColor(const shell::AppThemeData& theme);

}  // namespace pages
