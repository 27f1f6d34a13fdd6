// The connected workspace's own glyphs (the dialogs' glyph set has the lock, the ear
// and the microphone): full screen in and out, the volume, a warning, the media
// health mark and the crossed-out camera, drawn on a 24 x 24 grid in one colour.
#pragma once

#include <QColor>
#include <QIcon>

namespace pages {

enum class ConnectedGlyph { fullscreen, fullscreenExit, volume, volumeOff, warning, heartMonitor, cameraOff };

QIcon connectedGlyphIcon(ConnectedGlyph glyph, const QColor& colour, int side);

}  // namespace pages
