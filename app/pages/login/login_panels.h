// The pictures and left panels of the login editions, drawn as placeholder artwork:
// the default panel, Corvane Durud (with the polygons), Zelmora and Tebrano, the Pexo
// and Faldor backgrounds, the logo tile and the QR picture.
#pragma once

#include <QWidget>

namespace pages {

QWidget* makeDefaultLeftPanel();
QWidget* makeCorvaneLeftPanel(bool dark);
QWidget* makeZelmoraLeftPanel();
QWidget* makeTebranoLeftPanel();
// A full-window picture behind the Pexo card or the Faldor panel.
QWidget* makeEditionBackground(bool faldor);
// The edition's logo as a rounded tile of `size` with the app name's initial.
QWidget* makeLogoTile(int size, QColor colour, int radius = 8);
// The fixed QR picture of the QR view.
QWidget* makeQrPicture(int size);

}  // namespace pages
