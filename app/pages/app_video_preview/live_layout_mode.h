// The live page's grid layouts: the player binding's `LayoutMode` (index = the native
// layout type) with the code the settings box stores (equal to the index), the cells
// of a page, the pages over the main window's 64 positions, the label and the text form.
#pragma once

#include <QString>
#include <string>

#include "player_binding/player_modes.h"

namespace pages {

using player_binding::LayoutMode;

inline constexpr int kDefaultLayoutCode = 4;  // grid3x3

int layoutCode(LayoutMode mode);
// The member whose code is `code`; std::invalid_argument "Unknown LayoutMode code: " +
// the code otherwise.
LayoutMode layoutModeFromCode(int64_t code);
int layoutCellsPerPage(LayoutMode mode);
// Pages over the 64 main positions (rounded up).
int layoutPageCount(LayoutMode mode);
// The translated label ("单画面", "2x2网格", ...).
QString layoutLabel(LayoutMode mode);
// "LayoutMode." + the member name.
std::string layoutModeText(LayoutMode mode);

}  // namespace pages
