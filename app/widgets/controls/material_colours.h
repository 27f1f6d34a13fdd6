// The fixed colours of the standard palette that the shared views draw with besides
// the theme's: green and red for outcomes, the greys of disabled texts, tracks and
// tooltips.
#pragma once

#include <QColor>

namespace widgets {

inline constexpr QColor kMaterialGreen{0x4C, 0xAF, 0x50};
inline constexpr QColor kMaterialRed{0xF4, 0x43, 0x36};
inline constexpr QColor kMaterialGrey{0x9E, 0x9E, 0x9E};
inline constexpr QColor kMaterialGrey300{0xE0, 0xE0, 0xE0};
inline constexpr QColor kMaterialGrey800{0x42, 0x42, 0x42};

}  // namespace widgets
