/*
 * Turns the current theme into a plain look value for ToolbarIconButton and wraps an icon as its
 * glyph painter.
 */
#include "widgets/controls/toolbar_look.h"

#include "widgets/device_list/views/view_assets.h"

namespace widgets {

ToolbarButtonLook toolbarLook(bool selected, ToolbarTint tint) {
  // The result is a snapshot: after a theme change the look has to be built again and given to
  // setLook.
  const shell::AppThemeData theme = widgets::currentTheme();
  const bool dark = theme.isDark();
  const QColor primary = widgets::colourOf(theme.primary);
  const QColor normal = dark ? QColor(Qt::white) : widgets::colourOf(theme.onSurface);
  ToolbarButtonLook look;
  // A selected button ignores tint.
  if (selected) {
    look.foreground = primary;
    look.background = widgets::withOpacity(primary, dark ? 0.22 : 0.12);
  } else {
    look.foreground = normal;
    if (tint == ToolbarTint::faint) look.background = widgets::withOpacity(dark ? QColor(Qt::white) : primary, 0.08);
  }
  look.hover = widgets::withOpacity(primary, dark ? 0.24 : 0.14);
  look.pressed = widgets::withOpacity(primary, dark ? 0.3 : 0.18);
  look.disabled = widgets::withOpacity(widgets::colourOf(theme.onSurface), 0.3);
  return look;
}

ToolbarIconButton::IconPainter iconPainter(ToolbarIcon icon) {
  // Only the icon is captured; the button passes the colour at each paint, so a new look recolours
  // the glyph.
  return [icon](const QColor& colour, int side, qreal ratio) { return toolbarIcon(icon, colour, side, ratio); };
}

}  // namespace widgets
