// The glyphs of the preset tab, drawn with the painter: the cruise and calibration
// buttons, the edit pencil, the watch-position mark, the delete cross and the "+" of an
// empty slot.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace pages {

enum class PresetIcon { verticalCruise, horizontalCruise, presetCruise, calibration, edit, watchPosition, close, plus };

void drawPresetIcon(QPainter& painter, PresetIcon icon, const QRectF& box, const QColor& colour);
QIcon presetIcon(PresetIcon icon, const QColor& colour, int side);

}  // namespace pages
