// The pictures and left panels of the login editions, drawn as placeholder artwork:
// the default panel, Corvane Durud (with the polygons), Zelmora and Tebrano, the Pexo
// and Faldor backgrounds, the logo tile and the QR picture.
#pragma once

#include <QWidget>

namespace pages {

QWidget* makeDefaultLeftPanel();
// `ownBackground` false: the panel is transparent and has no polygons of its own (the
// whole-page polygon background lies under it).
QWidget* makeCorvaneLeftPanel(bool dark, bool ownBackground = true);
// The whole-page variant: a left block 4/7 wide in the Corvane Durud panel colour, the
// rest in the page colour, and the polygons over the whole of it.
QWidget* makeWholePagePolygonBackground(bool dark, QColor pageBackground);
QWidget* makeZelmoraLeftPanel();
QWidget* makeTebranoLeftPanel();
// A full-window picture behind the Pexo card or the Faldor panel.
QWidget* makeEditionBackground(bool faldor);
// The edition's logo as a rounded tile of `size` with the app name's initial.
QWidget* makeLogoTile(int size, QColor colour, int radius = 8);
// The fixed QR picture of the QR view (our placeholder artwork, no code in it); `marked`
// writes "placeholder" across it.
QWidget* makeQrPicture(int size, bool marked = false);

}  // namespace pages
