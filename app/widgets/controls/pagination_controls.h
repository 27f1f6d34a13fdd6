// The page selector of multi-page video grids: back, "current / count", forward. The
// live page's video panel and the two playback video panels show it with the index of
// their current layout.
#pragma once

#include <QWidget>
#include <functional>

#include "shell/brand/app_theme.h"

namespace widgets {

// Back is enabled above page 0 and asks for (page − 1, layout index); forward below
// the last page asks for (page + 1, layout index). Enabled arrows (18) are in the
// theme's primary colour, disabled ones grey; the text is 14 points.
QWidget* buildPaginationControls(int pageCount, int currentPage, int layoutIndex, const shell::AppThemeData& theme,
                                 std::function<void(int page, int layoutIndex)> onPage, QWidget* parent = nullptr);

}  // namespace widgets
