// The page selector: back, "current / count", forward.
#pragma once

#include <QWidget>
#include <functional>

#include "shell/brand/app_theme.h"

namespace pages {

// Back is enabled above page 0 and asks for (page − 1, layout index); forward below
// the last page asks for (page + 1, layout index). Enabled arrows are in the theme's
// primary colour, disabled ones grey.
QWidget* buildPaginationControls(int pageCount, int currentPage, int layoutIndex, const shell::AppThemeData& theme,
                                 std::function<void(int page, int layoutIndex)> onPage, QWidget* parent = nullptr);

}  // namespace pages
