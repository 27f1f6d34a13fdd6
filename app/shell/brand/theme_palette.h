// The Qt palette of a theme, applied to the whole application.
#pragma once

#include <QPalette>

#include "shell/brand/app_theme.h"

namespace shell {

QPalette paletteOf(const AppThemeData& theme);

}  // namespace shell
