// The toolbar buttons' colours from the theme in effect, and the glyph painter of an icon.
#pragma once

#include "widgets/controls/toolbar_icon_button.h"
#include "widgets/controls/toolbar_icons.h"

namespace widgets {

enum class ToolbarTint {
  none,   // no background until hovered
  faint,  // the row-1 buttons' faint tint
};

// Selected: the primary colour on its tint (0.12, 0.22 in a dark theme). Otherwise the
// normal foreground (white in a dark theme) on `tint`. Hover and press tints of the
// primary colour; a disabled glyph is the surface foreground at 0.3.
ToolbarButtonLook toolbarLook(bool selected, ToolbarTint tint);
inline ToolbarButtonLook plainToolbarLook() { return toolbarLook(false, ToolbarTint::none); }

ToolbarIconButton::IconPainter iconPainter(ToolbarIcon icon);

}  // namespace widgets
