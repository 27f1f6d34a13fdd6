// The extension window's own toolbar glyphs beside the shared toolbar icons: the
// numbering menu's arrow and the picture transport's pictures.
#pragma once

#include <QColor>
#include <QPixmap>

#include "widgets/controls/toolbar_icon_button.h"

namespace live_extension {

enum class ExtensionIcon { arrowDropDown, sync, memory, sharedSurface, copyAll };

// Drawn on the shared icons' 24 × 24 grid with their pen.
QPixmap extensionIcon(ExtensionIcon icon, const QColor& colour, int side, qreal devicePixelRatio = 1.0);
widgets::ToolbarIconButton::IconPainter extensionIconPainter(ExtensionIcon icon);

}  // namespace live_extension
