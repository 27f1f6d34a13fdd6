// The title bar's colours from its background: the background laid over the theme's
// surface when not opaque, a foreground with a contrast ratio of at least 3, and the
// caption buttons' hover colour.
#pragma once

#include <cstdint>

#include "shell/brand/app_theme.h"

namespace pages {

struct TitleBarColors {
  uint32_t background;
  uint32_t foreground;
  uint32_t hover;
  bool dark;  // the background's estimated brightness is dark
};

// `colour` laid over `background` (alpha compositing; the result is opaque when the
// background is).
uint32_t blendOver(uint32_t colour, uint32_t background);
double relativeLuminance(uint32_t argb);
// (max(L1, L2) + 0.05) / (min(L1, L2) + 0.05), L1 of `colour` laid over `background`.
double contrastRatio(uint32_t colour, uint32_t background);

TitleBarColors titleBarColors(uint32_t backgroundColor, const shell::AppThemeData& theme);

}  // namespace pages
